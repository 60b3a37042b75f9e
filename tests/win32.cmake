# Tests of the Win32 demo under Wine: its resources read back from the program, the dialog layer's
# classes over real controls, and the program itself on a virtual display, driven by real key presses.

# The resources against the data that the Qt backend shows, through Windows' own functions.
add_executable(win32_resources_test win32/resources_test.cpp win32/ResourceReader.cpp win32/ResourceReader.h
  ${PROJECT_SOURCE_DIR}/demo/res/DemoResources.cpp)
target_include_directories(win32_resources_test PRIVATE ${PROJECT_SOURCE_DIR}/demo/res)
target_link_libraries(win32_resources_test PRIVATE Quorvel::PlatformWin32 GTest::gtest GTest::gtest_main version)
file(RELATIVE_PATH quorvel_demo_from_tests ${CMAKE_CURRENT_BINARY_DIR} ${PROJECT_BINARY_DIR}/demo/quorvel-demo.exe)
target_compile_definitions(win32_resources_test PRIVATE QUORVEL_DEMO_PROGRAM_FROM_TEST="${quorvel_demo_from_tests}")
add_dependencies(win32_resources_test quorvel-demo)
quorvel_set_warnings(win32_resources_test)
add_test(NAME DemoResourcesInProgram COMMAND win32_resources_test)
set_tests_properties(DemoResourcesInProgram PROPERTIES FIXTURES_REQUIRED WinePrefix)

# Helpers of the GUI test: a reader of other programs' windows and a stub opener for .html.
foreach(helper WindowReader OpenLogger)
  add_executable(${helper} win32/${helper}.cpp)
  target_link_options(${helper} PRIVATE -municode)
  quorvel_set_warnings(${helper})
endforeach()

# The GUI test needs a display and a window manager; without them it is skipped, not failed.
find_program(QUORVEL_XVFB_RUN xvfb-run)
if(QUORVEL_XVFB_RUN)
  add_test(NAME DemoGuiUnderWine
    COMMAND ${QUORVEL_XVFB_RUN} -a -s "-screen 0 1024x768x24" ${CMAKE_CURRENT_SOURCE_DIR}/win32/demo_gui_test.sh
      $<TARGET_FILE:quorvel-demo> $<TARGET_FILE:WindowReader> $<TARGET_FILE:OpenLogger>)
  set_tests_properties(DemoGuiUnderWine PROPERTIES TIMEOUT 240 SKIP_RETURN_CODE 77 RUN_SERIAL TRUE)
endif()

# The layer's classes over real controls and menus; windows need a display, even hidden ones.
add_executable(platform_win32_test win32/platform_win32_test.cpp)
target_link_libraries(platform_win32_test PRIVATE Quorvel::PlatformWin32 GTest::gtest GTest::gtest_main)
quorvel_set_warnings(platform_win32_test)
# A prefix of its own, made and used inside one virtual display: Wine's desktop process belongs to
# the display that the prefix's first program had, and a prefix first used without one (as the
# other tests do) can make no windows until its server ends.
if(QUORVEL_XVFB_RUN AND QUORVEL_WINE)
  add_test(NAME Win32DialogLayer
    COMMAND ${QUORVEL_XVFB_RUN} -a env WINEPREFIX=${CMAKE_CURRENT_BINARY_DIR}/wine-display WINEDEBUG=-all
      sh -c "\"$0\" wineboot -u >/dev/null 2>&1 && \"$0\" \"$1\"; status=$?; wineserver -k; exit $status"
      ${QUORVEL_WINE} $<TARGET_FILE:platform_win32_test>)
  set_tests_properties(Win32DialogLayer PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)
endif()
