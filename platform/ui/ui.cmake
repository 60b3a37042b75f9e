# What both dialog backends share: message maps, command targets, data exchange, the resources as
# data and the classes whose contract holds on either. Each backend compiles these sources against
# its own CWnd.h and WindowsTypes.h.
set(QUORVEL_UI_DIR ${CMAKE_CURRENT_LIST_DIR})
set(QUORVEL_UI_SOURCES ${QUORVEL_UI_DIR}/Application.cpp ${QUORVEL_UI_DIR}/CCmdTarget.cpp
  ${QUORVEL_UI_DIR}/CDataExchange.cpp ${QUORVEL_UI_DIR}/DialogCommands.cpp ${QUORVEL_UI_DIR}/ResourceModule.cpp
  ${QUORVEL_UI_DIR}/WindowDispatch.cpp)
set(QUORVEL_UI_HEADERS CCmdTarget.h CDataExchange.h CEdit.h CRect.h CWaitCursor.h CWinApp.h DialogTemplate.h
  MessageMap.h ResourceModule.h VersionInfo.h)
list(TRANSFORM QUORVEL_UI_HEADERS PREPEND ${QUORVEL_UI_DIR}/)
