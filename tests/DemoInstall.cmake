# Installs the built project into a fresh prefix and checks what the desktop needs of the demo:
# the program, a valid desktop entry, the icon at both sizes and valid AppStream metainfo.
# Run with cmake -P: -DBUILD_DIR=... -DWORK_DIR=... -DAPP_ID=...
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})

include(${CMAKE_CURRENT_LIST_DIR}/RunOrFail.cmake)

set(prefix ${WORK_DIR}/prefix)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

set(desktop ${prefix}/share/applications/${APP_ID}.desktop)
set(metainfo ${prefix}/share/metainfo/${APP_ID}.metainfo.xml)
foreach(installed bin/quorvel-demo share/applications/${APP_ID}.desktop share/metainfo/${APP_ID}.metainfo.xml
                  share/icons/hicolor/16x16/apps/${APP_ID}.png share/icons/hicolor/32x32/apps/${APP_ID}.png)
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
