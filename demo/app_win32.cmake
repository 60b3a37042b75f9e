# The Win32 demo application (quorvel-demo.exe): the same classes over platform/win32, with the
# resources compiled from the one description of them that the Qt backend also reads.
enable_language(RC)

# Everything but the entry point, so that the tests link the same classes.
add_library(quorvel_demo_objects OBJECT
  AboutDialog.cpp AboutDialog.h DemoApp.cpp DemoApp.h DemoDialog.cpp DemoDialog.h DemoServices.cpp DemoServices.h
  DialogPageHost.cpp DialogPageHost.h SaveAsDialog.cpp SaveAsDialog.h res/Resource.h)
add_library(Quorvel::DemoObjects ALIAS quorvel_demo_objects)
target_include_directories(quorvel_demo_objects PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/res)
target_link_libraries(quorvel_demo_objects PUBLIC Quorvel::PlatformWin32 Quorvel::Command)
quorvel_set_warnings(quorvel_demo_objects)

set(QUORVEL_DEMO_RC ${CMAKE_CURRENT_BINARY_DIR}/res/quorvel-demo.rc)
quorvel_add_resource_script(OUTPUT ${QUORVEL_DEMO_RC}
  MANIFEST ${CMAKE_CURRENT_SOURCE_DIR}/res/quorvel-demo.manifest
  IMAGES_FROM :/quorvel/ ${CMAKE_CURRENT_SOURCE_DIR}/res
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/res/DemoResources.cpp
  INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/res)

add_executable(quorvel-demo WIN32 ${QUORVEL_DEMO_RC})
target_link_libraries(quorvel-demo PRIVATE Quorvel::DemoObjects Quorvel::PlatformWin32Main)
quorvel_set_warnings(quorvel-demo)
install(TARGETS quorvel-demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Demo)
