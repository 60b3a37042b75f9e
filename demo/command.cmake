# The create-page command, the demo page's texts, and the handling of signals while a page is
# written, Qt-free, shared by the demo application and quorvel-page.
if(WIN32)
  set(quorvel_pending_file_signals ${PROJECT_SOURCE_DIR}/platform/windows/PendingFileSignals.cpp)
else()
  set(quorvel_pending_file_signals PendingFileSignals.cpp)
endif()
add_library(quorvel_command STATIC CreatePageCommand.cpp CreatePageCommand.h DemoPage.cpp DemoPage.h
  ${quorvel_pending_file_signals} PendingFileSignals.h)
add_library(Quorvel::Command ALIAS quorvel_command)
target_include_directories(quorvel_command PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(quorvel_command PUBLIC Quorvel::Quorvel PRIVATE Quorvel::SystemMemory)
quorvel_set_warnings(quorvel_command)
