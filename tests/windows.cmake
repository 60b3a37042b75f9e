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
