quorvel_add_test(cstring_test cstring_test.cpp)
quorvel_add_test(datetime_test datetime_test.cpp)
quorvel_add_test(generator_test generator_test.cpp PageFixture.h)
quorvel_add_test(html_escape_test html_escape_test.cpp)
quorvel_add_test(text_kernel_test text_kernel_test.cpp TrickyText.h)
quorvel_add_test(writer_test writer_test.cpp PageFixture.h)
quorvel_add_test(modern_page_test modern_page_test.cpp PageFixture.h)
# Windows: file_write_test drives POSIX itself (fork, permission bits, symbolic links, /dev/full);
# file_write_windows_test (windows.cmake) holds the Windows cases.
if(NOT WIN32)
  quorvel_add_test(file_write_test file_write_test.cpp)
endif()

# A format that does not match its arguments, or is not a constant, must not build.
foreach(case format_mismatch format_from_variable)
  add_library(compile_fail_${case} OBJECT EXCLUDE_FROM_ALL compile_fail/${case}.cpp)
  target_link_libraries(compile_fail_${case} PRIVATE Quorvel::Quorvel)
  add_test(NAME CompileFail.${case}
    COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target compile_fail_${case})
  set_tests_properties(CompileFail.${case} PROPERTIES WILL_FAIL TRUE TIMEOUT 300)
endforeach()

# The installed package works for a project outside this tree, built static and built shared.
# Not in the Windows build, whose consumer would need the cross toolchain passed on as well.
if(NOT WIN32)
add_test(NAME InstallAndConsume
  COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
          -DCXX_COMPILER=${CMAKE_CXX_COMPILER} "-DGENERATOR=${CMAKE_GENERATOR}"
          "-DCXX_FLAGS=${CMAKE_CXX_FLAGS}" "-DLINKER_FLAGS=${CMAKE_EXE_LINKER_FLAGS}"
          "-DSHARED_LINKER_FLAGS=${CMAKE_SHARED_LINKER_FLAGS}"
          -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/consumer -P ${CMAKE_CURRENT_SOURCE_DIR}/InstallConsumer.cmake)
set_tests_properties(InstallAndConsume PROPERTIES TIMEOUT 300)
endif()
