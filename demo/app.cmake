# The Qt demo application (quorvel-demo): its classes and resources, the program, and what the
# desktop needs of it.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
qt_standard_project_setup()

set(QUORVEL_DEMO_ID org.quorvel.Demo)

# Everything but the entry point, so that the GUI tests link the same classes and resources.
# An object library, because the application object and the resources register themselves.
add_library(quorvel_demo_objects OBJECT
  AboutDialog.cpp AboutDialog.h DemoApp.cpp DemoApp.h DemoDialog.cpp DemoDialog.h DemoServices.cpp DemoServices.h
  DialogPageHost.cpp DialogPageHost.h SaveAsDialog.cpp SaveAsDialog.h NoDisplayAdvice.h
  res/DemoResources.cpp res/DemoResources.h res/Resource.h)
add_library(Quorvel::DemoObjects ALIAS quorvel_demo_objects)
target_include_directories(quorvel_demo_objects PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/res)
target_link_libraries(quorvel_demo_objects PUBLIC Quorvel::PlatformQt Quorvel::Command)
qt_add_resources(quorvel_demo_objects quorvel_demo_icons PREFIX /quorvel BASE res
  FILES res/quorvel-32.xpm res/quorvel-16.xpm)
quorvel_set_warnings(quorvel_demo_objects)

add_executable(quorvel-demo main.cpp)
target_link_libraries(quorvel-demo PRIVATE Quorvel::DemoObjects Quorvel::InstalledPrograms)
# The desktop's name for the program: its desktop entry, icon and metainfo are named after it.
set_target_properties(quorvel-demo PROPERTIES QUORVEL_APP_ID ${QUORVEL_DEMO_ID})
quorvel_set_warnings(quorvel-demo)

# The icon theme's files are made from the icon's two images when built, never kept by hand:
# 16 and 32 pixels as they are, the larger sizes the 32-pixel image enlarged, and an SVG of it.
add_executable(quorvel-icon-export IconExport.cpp ThemeIcon.cpp ThemeIcon.h)
target_link_libraries(quorvel-icon-export PRIVATE Qt6::Gui)
quorvel_set_warnings(quorvel-icon-export)
set(QUORVEL_DEMO_ICONS)
set(icons ${CMAKE_CURRENT_BINARY_DIR}/icons)
foreach(size 16 32 48 64 128 256)
  if(size EQUAL 16)
    set(image ${CMAKE_CURRENT_SOURCE_DIR}/res/quorvel-16.xpm)
  else()
    set(image ${CMAKE_CURRENT_SOURCE_DIR}/res/quorvel-32.xpm)
  endif()
  set(png ${icons}/${size}x${size}/${QUORVEL_DEMO_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${icons}/${size}x${size}
    COMMAND quorvel-icon-export ${image} ${png} ${size}
    DEPENDS quorvel-icon-export ${image}
    COMMENT "Making the ${size}x${size} icon")
  list(APPEND QUORVEL_DEMO_ICONS ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT Demo)
endforeach()
set(svg ${icons}/scalable/${QUORVEL_DEMO_ID}.svg)
add_custom_command(OUTPUT ${svg}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${icons}/scalable
  COMMAND quorvel-icon-export ${CMAKE_CURRENT_SOURCE_DIR}/res/quorvel-32.xpm ${svg}
  DEPENDS quorvel-icon-export ${CMAKE_CURRENT_SOURCE_DIR}/res/quorvel-32.xpm
  COMMENT "Making the scalable icon")
list(APPEND QUORVEL_DEMO_ICONS ${svg})
install(FILES ${svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT Demo)
add_custom_target(quorvel_demo_theme_icons ALL DEPENDS ${QUORVEL_DEMO_ICONS})
# Built with the program, so that installing after a build of quorvel-demo alone finds them.
add_dependencies(quorvel-demo quorvel_demo_theme_icons)

install(TARGETS quorvel-demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Demo)
install(FILES res/${QUORVEL_DEMO_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT Demo)
install(FILES res/${QUORVEL_DEMO_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT Demo)
quorvel_add_manual_page(quorvel-demo.1 COMPONENT Demo PROGRAM quorvel-demo)
