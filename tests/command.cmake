quorvel_add_test(command_test command_test.cpp PageFixture.h LIBRARIES Quorvel::Command)
# Windows: shell_open_test watches xdg-open's processes through /proc; file_write_windows_test
# (windows.cmake) proves the Windows shell open.
if(NOT WIN32)
  quorvel_add_test(shell_open_test shell_open_test.cpp PageFixture.h)
endif()
