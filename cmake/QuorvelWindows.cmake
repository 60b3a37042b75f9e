# What the Windows build needs beyond the toolchain file: the header-only and source-only
# dependencies taken from the build machine, and the definitions every unit is compiled with.
if(NOT WIN32)
  return()
endif()

# 64-bit file offsets in the C runtime's POSIX layer (lseek, fstat, off_t), and its
# localtime_r and gmtime_r.
add_compile_definitions(_FILE_OFFSET_BITS=64 _POSIX_THREAD_SAFE_FUNCTIONS=200112L)
# GCC 12 at -O3 warns of overlapping copies inside std::string's own operator+ (GCC bug 105329),
# which -Werror would make fatal.
add_compile_options(-Wno-restrict)

# CLI11 is header-only. The include folder holds nothing but a link to its headers, so that no
# other header of the build machine is seen by the cross compiler.
if(NOT TARGET CLI11::CLI11)
  find_path(QUORVEL_CLI11_HEADERS CLI/CLI.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
  if(NOT QUORVEL_CLI11_HEADERS)
    message(FATAL_ERROR "CLI11's headers were not found: scripts/install-deps.sh windows installs them")
  endif()
  set(quorvel_cli11_include ${PROJECT_BINARY_DIR}/cli11-include)
  file(MAKE_DIRECTORY ${quorvel_cli11_include})
  file(CREATE_LINK ${QUORVEL_CLI11_HEADERS}/CLI ${quorvel_cli11_include}/CLI SYMBOLIC)
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${quorvel_cli11_include})
endif()

# GoogleTest from Debian's sources, built with the cross compiler.
if(QUORVEL_BUILD_TESTS AND NOT TARGET GTest::gtest)
  set(QUORVEL_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, built for the tests")
  if(NOT EXISTS ${QUORVEL_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest's sources are not in ${QUORVEL_GOOGLETEST_SOURCE}: scripts/install-deps.sh windows installs them")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${QUORVEL_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()
