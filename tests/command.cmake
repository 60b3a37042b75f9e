quorvel_add_test(command_test command_test.cpp PageFixture.h LIBRARIES Quorvel::Command)
quorvel_add_test(shell_open_test shell_open_test.cpp PageFixture.h)
