# Installs the built library into a fresh prefix, then builds and runs the example consumer against
# it with find_package(Quorvel) and with pkg-config, and checks the page it writes. Then the same
# against a copy of the library built the other way (shared for a static build, static for a
# shared one), made here, so that both kinds are proven. Run with cmake -P:
#   -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... [-DCXX_COMPILER=... -DGENERATOR=...]
#   [-DCXX_FLAGS=... -DLINKER_FLAGS=... -DSHARED_LINKER_FLAGS=...]
# The flags are the build's own: a library built with the sanitizers needs a consumer built with them.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

include(${CMAKE_CURRENT_LIST_DIR}/RunOrFail.cmake)

if(NOT CXX_COMPILER)
  find_program(CXX_COMPILER NAMES c++ g++ REQUIRED)
endif()
set(toolchain "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
              "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}" "-DCMAKE_SHARED_LINKER_FLAGS=${SHARED_LINKER_FLAGS}")
if(GENERATOR)
  list(APPEND toolchain -G ${GENERATOR})
endif()

# install(build, prefix): the library's two components, as the two Debian packages hold them.
function(install_library build prefix)
  foreach(component Runtime Development)
    run(${CMAKE_COMMAND} --install ${build} --prefix ${prefix} --component ${component})
  endforeach()
  if(NOT EXISTS ${prefix}/include/quorvel/Quorvel.h)
    message(FATAL_ERROR "public header not installed in ${prefix}")
  endif()
endfunction()

# Each public header compiles on its own, under the strictest warnings a user may have.
function(check_headers prefix)
  file(GLOB headers RELATIVE ${prefix}/include/quorvel ${prefix}/include/quorvel/*.h)
  foreach(header ${headers})
    file(WRITE ${WORK_DIR}/header_alone.cpp "#include <${header}>\n")
    run(${CXX_COMPILER} -std=c++20 -Wall -Wextra -Werror -pedantic -fsyntax-only -I${prefix}/include/quorvel
        ${WORK_DIR}/header_alone.cpp)
  endforeach()
endfunction()

function(check_page page)
  file(READ ${page} text)
  foreach(expected "<title>Price list</title>" "<a href=\"mailto:%20orders@example.org\">orders@example.org</a>"
                   "Fresh leaves every Monday.</MARQUEE>" "Earl Grey &amp; &quot;Lady&quot; &lt;limited&gt;<br>"
                   "</html>")
    string(FIND "${text}" "${expected}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the example's page ${page} lacks ${expected}")
    endif()
  endforeach()
endfunction()

# The shared object: its file names, its SONAME, and only the public API exported.
function(check_shared_library prefix consumer)
  set(lib ${prefix}/lib)
  if(NOT EXISTS ${lib}/libquorvel.so.1.0.0 OR IS_SYMLINK ${lib}/libquorvel.so.1.0.0
     OR NOT IS_SYMLINK ${lib}/libquorvel.so.1 OR NOT IS_SYMLINK ${lib}/libquorvel.so)
    message(FATAL_ERROR "expected libquorvel.so.1.0.0 with the links libquorvel.so.1 and libquorvel.so in ${lib}")
  endif()
  find_program(OBJDUMP objdump REQUIRED)
  find_program(NM nm REQUIRED)
  execute_process(COMMAND ${OBJDUMP} -p ${lib}/libquorvel.so.1.0.0 OUTPUT_VARIABLE headers)
  if(NOT headers MATCHES "SONAME +libquorvel\\.so\\.1\n")
    message(FATAL_ERROR "libquorvel.so.1.0.0 lacks the SONAME libquorvel.so.1:\n${headers}")
  endif()
  execute_process(COMMAND ${OBJDUMP} -p ${consumer} OUTPUT_VARIABLE headers)
  if(NOT headers MATCHES "NEEDED +libquorvel\\.so\\.1\n")
    message(FATAL_ERROR "${consumer} does not load libquorvel.so.1")
  endif()
  execute_process(COMMAND ${NM} -D -C --defined-only ${lib}/libquorvel.so.1.0.0 OUTPUT_VARIABLE symbols)
  foreach(exported "Quorvel::WriteToFile" "CString::Append" "COleDateTime::Format" "SafeFileWriter::Commit"
                   "ShellOpen(" "WriteAll(")
    string(FIND "${symbols}" "${exported}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "libquorvel.so.1 does not export ${exported}")
    endif()
  endforeach()
  if(symbols MATCHES "latin1::")
    message(FATAL_ERROR "libquorvel.so.1 exports the internal latin1 functions")
  endif()
endfunction()

# consume(prefix name): the example built against the library in `prefix`, both ways, and run.
function(consume prefix name)
  set(shared FALSE)
  if(EXISTS ${prefix}/lib/libquorvel.so)
    set(shared TRUE)
  endif()
  set(build ${WORK_DIR}/${name}-example)
  run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples -B ${build} -DCMAKE_PREFIX_PATH=${prefix} ${toolchain})
  run(${CMAKE_COMMAND} --build ${build})
  run(${build}/price_list ${WORK_DIR}/${name}.html)
  check_page(${WORK_DIR}/${name}.html)
  if(shared)
    check_shared_library(${prefix} ${build}/price_list)
  endif()

  # Build systems other than CMake find the library through pkg-config.
  find_program(PKG_CONFIG pkg-config REQUIRED)
  set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
  execute_process(COMMAND ${PKG_CONFIG} --cflags --libs quorvel OUTPUT_VARIABLE flags RESULT_VARIABLE result
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "pkg-config does not know quorvel in ${prefix}")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  separate_arguments(build_flags UNIX_COMMAND "${CXX_FLAGS} ${LINKER_FLAGS}")
  run(${CXX_COMPILER} ${build_flags} ${SOURCE_DIR}/examples/price_list.cpp ${flags} -o ${WORK_DIR}/${name}_pc)
  # pkg-config gives no run path: the loader is told where the shared object lies.
  run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${prefix}/lib ${WORK_DIR}/${name}_pc ${WORK_DIR}/${name}_pc.html)
  check_page(${WORK_DIR}/${name}_pc.html)
endfunction()

install_library(${BUILD_DIR} ${WORK_DIR}/prefix)
check_headers(${WORK_DIR}/prefix)
consume(${WORK_DIR}/prefix this)

# The other kind: the library alone, from the same sources.
if(EXISTS ${WORK_DIR}/prefix/lib/libquorvel.so)
  set(other_shared OFF)
else()
  set(other_shared ON)
endif()
set(other ${WORK_DIR}/other-build)
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${other} -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=${other_shared}
    -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCH=OFF -DQUORVEL_BUILD_CLI=OFF -DQUORVEL_BUILD_DEMO=OFF ${toolchain})
run(${CMAKE_COMMAND} --build ${other} --parallel 4)
install_library(${other} ${WORK_DIR}/other-prefix)
consume(${WORK_DIR}/other-prefix other)
if(other_shared AND NOT EXISTS ${WORK_DIR}/other-prefix/lib/libquorvel.so)
  message(FATAL_ERROR "the shared build installed no shared library")
endif()
