# The Windows build's own tests: safe writes and the shell open on Windows, and quorvel-page.exe
# from the outside, all run under Wine here.

# Stands in for the browser: records the file it was asked to open.
add_executable(record_argument windows/record_argument.cpp)
target_link_libraries(record_argument PRIVATE shell32)
quorvel_set_warnings(record_argument)

quorvel_add_test(file_write_windows_test windows/file_write_windows_test.cpp PageFixture.h TestEnvironment.h)
target_compile_definitions(file_write_windows_test PRIVATE QUORVEL_RECORDER="$<TARGET_FILE:record_argument>")
add_dependencies(file_write_windows_test record_argument)
target_include_directories(file_write_windows_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})

# quorvel-page.exe from the outside (bash on the build machine, the program under Wine).
if(QUORVEL_BUILD_CLI AND CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(QUORVEL_BASH bash REQUIRED)
  add_test(NAME WindowsPageFromTheOutside
    COMMAND ${QUORVEL_BASH} ${CMAKE_CURRENT_SOURCE_DIR}/windows/page_exe.sh $<TARGET_FILE:quorvel-page>
            $<TARGET_FILE:record_argument> ${CMAKE_CROSSCOMPILING_EMULATOR})
  # After the prefix is brought up to date (CMakeLists.txt): a run of quorvel-page.exe beside
  # wineboot's update of the prefix once ended at once with status 1 and said nothing.
  set_tests_properties(WindowsPageFromTheOutside PROPERTIES TIMEOUT 300 FIXTURES_REQUIRED WinePrefix)
  # The pages against the Linux program's: the debug build's, unless another is named.
  set(QUORVEL_LINUX_PAGE ${PROJECT_SOURCE_DIR}/build/debug/cli/quorvel-page
    CACHE FILEPATH "A Linux quorvel-page to compare quorvel-page.exe's pages with")
  if(NOT EXISTS ${QUORVEL_LINUX_PAGE})
    message(STATUS "No Linux quorvel-page at ${QUORVEL_LINUX_PAGE} (build the debug preset first): "
      "the comparison of the pages with Linux's is left out")
  else()
    add_test(NAME WindowsPagesSameAsLinux
      COMMAND ${QUORVEL_BASH} ${CMAKE_CURRENT_SOURCE_DIR}/windows/differential.sh ${QUORVEL_LINUX_PAGE}
              $<TARGET_FILE:quorvel-page> ${CMAKE_CROSSCOMPILING_EMULATOR})
    set_tests_properties(WindowsPagesSameAsLinux PROPERTIES TIMEOUT 300 FIXTURES_REQUIRED WinePrefix)
  endif()
endif()

# Tests that cannot hold on Windows, by name and why; ctest lists them as disabled.
set(quorvel_not_on_windows
  # They name the encoding that uchardet finds, and the Windows build has no uchardet.
  InputDecoder.TellsTheEncodingsOfTextFiles
  LikelyEncoding.NamesTheEncodingOfBytesThatAreNotUtf8)
set(quorvel_not_on_windows_file ${CMAKE_CURRENT_BINARY_DIR}/not_on_windows.cmake)
file(WRITE ${quorvel_not_on_windows_file} "set_tests_properties(${quorvel_not_on_windows} PROPERTIES DISABLED TRUE)\n")
# Read after the files that gtest_discover_tests made, which define the tests.
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${quorvel_not_on_windows_file})

if(QUORVEL_BUILD_CLI)
  quorvel_add_test(page_set_windows_test windows/page_set_windows_test.cpp PageFixture.h LIBRARIES Quorvel::PageTool)
  target_include_directories(page_set_windows_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
endif()
