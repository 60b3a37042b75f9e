# GUI tests of the demo application and the Qt platform layer, headless (offscreen), and checks of
# the desktop files.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test Svg)

add_library(quorvel_gui_test_support STATIC GuiTest.cpp GuiTest.h GuiTestMain.cpp)
target_include_directories(quorvel_gui_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(quorvel_gui_test_support PUBLIC Qt6::Widgets Qt6::Test GTest::gtest)
# Screenshots and other output of the tests stay in the build folder.
target_compile_definitions(quorvel_gui_test_support PUBLIC QUORVEL_TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
quorvel_set_warnings(quorvel_gui_test_support)

# quorvel_add_gui_test(name sources... [LIBRARIES libs...]): a GUI test with the offscreen main.
function(quorvel_add_gui_test name)
  cmake_parse_arguments(ARG "" "" "LIBRARIES" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE quorvel_gui_test_support ${ARG_LIBRARIES})
  quorvel_set_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT 120)
endfunction()

quorvel_add_gui_test(dialog_test dialog_test.cpp PageFixture.h LIBRARIES Quorvel::DemoObjects)
quorvel_add_gui_test(file_dialog_test file_dialog_test.cpp PageFixture.h LIBRARIES Quorvel::DemoObjects)

# The start-up makes its own Qt application, so this test has a main of its own.
add_executable(startup_test startup_test.cpp)
target_link_libraries(startup_test PRIVATE Quorvel::PlatformQt GTest::gtest)
target_include_directories(startup_test PRIVATE ${PROJECT_SOURCE_DIR}/demo)
target_compile_definitions(startup_test PRIVATE QUORVEL_DEMO_PROGRAM="$<TARGET_FILE:quorvel-demo>")
add_dependencies(startup_test quorvel-demo)
quorvel_set_warnings(startup_test)
gtest_discover_tests(startup_test DISCOVERY_TIMEOUT 30 PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT 120)

# The demo's resources against what the desktop files say of them.
quorvel_add_gui_test(resources_test resources_test.cpp LIBRARIES Quorvel::DemoObjects Qt6::Svg)
target_compile_definitions(resources_test PRIVATE
  QUORVEL_DEMO_RES_DIR="${PROJECT_SOURCE_DIR}/demo/res" QUORVEL_DEMO_ID="$<TARGET_PROPERTY:quorvel-demo,QUORVEL_APP_ID>"
  QUORVEL_DEMO_ICON_DIR="${PROJECT_BINARY_DIR}/demo/icons")
add_dependencies(resources_test quorvel_demo_theme_icons)

add_test(NAME DemoInstallsValidDesktopFiles
  COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/demo-install
    -DAPP_ID=$<TARGET_PROPERTY:quorvel-demo,QUORVEL_APP_ID> -P ${CMAKE_CURRENT_SOURCE_DIR}/DemoInstall.cmake)
set_tests_properties(DemoInstallsValidDesktopFiles PROPERTIES TIMEOUT 120)

# The writer of the Windows resource script, on the same data (it runs on the build machine).
set(quorvel_rc_dir ${PROJECT_SOURCE_DIR}/platform/win32/rc)
quorvel_add_test(rc_writer_test rc_writer_test.cpp ${quorvel_rc_dir}/IconFile.cpp ${quorvel_rc_dir}/ResourceScript.cpp
  ${quorvel_rc_dir}/XpmImage.cpp LIBRARIES Quorvel::DemoObjects)
target_include_directories(rc_writer_test PRIVATE ${quorvel_rc_dir})
target_compile_definitions(rc_writer_test PRIVATE QUORVEL_DEMO_RES_DIR="${PROJECT_SOURCE_DIR}/demo/res")
