# quorvel_add_resource_script(OUTPUT file.rc MANIFEST file IMAGES_FROM prefix folder
#                             SOURCES data.cpp... INCLUDES folders...)
#
# The program's resources are written once, as data (demo/res/DemoResources.cpp), which the Qt
# backend reads. For Windows the same data is written as a resource script, with its icons, by
# quorvel-rc-writer, built for the build machine from that data and run when the program is built;
# the resource compiler then makes real resources of it. No copy is kept by hand.

# The build machine's compiler: the tool runs here, not on Windows.
find_program(QUORVEL_HOST_CXX NAMES g++ c++ clang++ NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(QUORVEL_RC_WRITER_DIR ${CMAKE_CURRENT_LIST_DIR} CACHE INTERNAL "quorvel-rc-writer's sources")

function(quorvel_add_resource_script)
  cmake_parse_arguments(ARG "" "OUTPUT;MANIFEST" "IMAGES_FROM;SOURCES;INCLUDES" ${ARGN})
  list(GET ARG_IMAGES_FROM 0 image_prefix)
  list(GET ARG_IMAGES_FROM 1 image_folder)
  get_filename_component(out_dir ${ARG_OUTPUT} DIRECTORY)
  set(writer ${out_dir}/quorvel-rc-writer)
  set(writer_sources ${QUORVEL_RC_WRITER_DIR}/IconFile.cpp ${QUORVEL_RC_WRITER_DIR}/ResourceScript.cpp
    ${QUORVEL_RC_WRITER_DIR}/XpmImage.cpp ${QUORVEL_RC_WRITER_DIR}/main.cpp ${QUORVEL_UI_DIR}/ResourceModule.cpp
    ${ARG_SOURCES})
  file(GLOB writer_headers ${QUORVEL_RC_WRITER_DIR}/*.h ${QUORVEL_UI_DIR}/*.h)
  # The data is compiled against the Qt backend's constant headers, which need no Qt: the numbers
  # are exactly the ones the Qt backend uses.
  set(include_flags -I${QUORVEL_RC_WRITER_DIR} -I${QUORVEL_UI_DIR} -I${PROJECT_SOURCE_DIR}/platform/qt)
  foreach(folder IN LISTS ARG_INCLUDES)
    list(APPEND include_flags -I${folder})
  endforeach()
  add_custom_command(OUTPUT ${writer}
    COMMAND ${QUORVEL_HOST_CXX} -std=c++20 -O1 -Wall -Wextra ${include_flags} ${writer_sources} -o ${writer}
    DEPENDS ${writer_sources} ${writer_headers}
    COMMENT "Building quorvel-rc-writer for the build machine" VERBATIM)
  add_custom_command(OUTPUT ${ARG_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}/icons
    COMMAND ${writer} ${ARG_OUTPUT} ${out_dir}/icons ${image_prefix} ${image_folder} ${ARG_MANIFEST}
    DEPENDS ${writer} ${ARG_MANIFEST} ${image_folder}
    COMMENT "Writing the resource script ${ARG_OUTPUT}" VERBATIM)
endfunction()
