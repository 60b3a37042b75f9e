# Installs the built project into a fresh prefix, then builds and runs the example consumer
# against it with find_package(Quorvel), and checks the page it writes. Run with cmake -P:
#   -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... [-DCXX_FLAGS=... -DLINKER_FLAGS=...]
# The flags are the build's own: a library built with the sanitizers needs a consumer built with them.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

include(${CMAKE_CURRENT_LIST_DIR}/RunOrFail.cmake)

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/prefix --component Unspecified)
if(NOT EXISTS ${WORK_DIR}/prefix/include/quorvel/Quorvel.h)
  message(FATAL_ERROR "public header not installed")
endif()
# Each public header compiles on its own, under the strictest warnings a user may have.
find_program(CXX NAMES c++ g++ REQUIRED)
file(GLOB headers RELATIVE ${WORK_DIR}/prefix/include/quorvel ${WORK_DIR}/prefix/include/quorvel/*.h)
foreach(header ${headers})
  file(WRITE ${WORK_DIR}/header_alone.cpp "#include <${header}>\n")
  run(${CXX} -std=c++20 -Wall -Wextra -Werror -pedantic -fsyntax-only -I${WORK_DIR}/prefix/include/quorvel
      ${WORK_DIR}/header_alone.cpp)
endforeach()

run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples -B ${WORK_DIR}/build -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}")
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run(${WORK_DIR}/build/price_list ${WORK_DIR}/page.html)

file(READ ${WORK_DIR}/page.html page)
foreach(expected "<title>Price list</title>" "<a href=\"mailto:%20orders@example.org\">orders@example.org</a>"
                 "Fresh leaves every Monday.</MARQUEE>" "Earl Grey &amp; &quot;Lady&quot; &lt;limited&gt;<br>"
                 "</html>")
  string(FIND "${page}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the example's page lacks ${expected}")
  endif()
endforeach()

# Build systems other than CMake find the library through pkg-config.
find_program(PKG_CONFIG pkg-config)
if(PKG_CONFIG)
  set(ENV{PKG_CONFIG_PATH} ${WORK_DIR}/prefix/lib/pkgconfig)
  execute_process(COMMAND ${PKG_CONFIG} --cflags --libs quorvel OUTPUT_VARIABLE flags RESULT_VARIABLE result
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "pkg-config does not know quorvel")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  separate_arguments(build_flags UNIX_COMMAND "${CXX_FLAGS} ${LINKER_FLAGS}")
  run(${CXX} ${build_flags} ${SOURCE_DIR}/examples/price_list.cpp ${flags} -o ${WORK_DIR}/price_list_pc)
  run(${WORK_DIR}/price_list_pc ${WORK_DIR}/page_pc.html)
endif()
