# Installs the built project into a fresh prefix and checks what the desktop needs of the demo:
# the program, a valid desktop entry, the icon at every size of the theme and as SVG, and valid
# AppStream metainfo.
# Run with cmake -P: -DBUILD_DIR=... -DWORK_DIR=... -DAPP_ID=...
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})

include(${CMAKE_CURRENT_LIST_DIR}/RunOrFail.cmake)

set(prefix ${WORK_DIR}/prefix)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

set(desktop ${prefix}/share/applications/${APP_ID}.desktop)
set(metainfo ${prefix}/share/metainfo/${APP_ID}.metainfo.xml)
set(icons)
foreach(size 16 32 48 64 128 256)
  list(APPEND icons share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
endforeach()
foreach(installed bin/quorvel-demo share/applications/${APP_ID}.desktop share/metainfo/${APP_ID}.metainfo.xml
                  ${icons} share/icons/hicolor/scalable/apps/${APP_ID}.svg)
  if(NOT EXISTS ${prefix}/${installed})
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()

run(desktop-file-validate ${desktop})
run(appstreamcli validate --no-net ${metainfo})

file(STRINGS ${desktop} entry)
foreach(line "Name=Quorvel Demo" "Exec=quorvel-demo" "Icon=${APP_ID}")
  if(NOT line IN_LIST entry)
    message(FATAL_ERROR "the desktop entry lacks ${line}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
