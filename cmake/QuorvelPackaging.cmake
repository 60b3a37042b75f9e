# Installs the library, its headers, CMake package files and a pkg-config file, so that another
# project writes find_package(Quorvel), links Quorvel::Quorvel and includes <Quorvel.h>.
# Components as the Debian packages split them: Runtime (the shared object), Development (the rest).
include(CMakePackageConfigHelpers)

set(QUORVEL_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/quorvel)
set(QUORVEL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Quorvel)

install(TARGETS quorvel EXPORT QuorvelTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
  FILE_SET HEADERS DESTINATION ${QUORVEL_INCLUDE_DIR} COMPONENT Development
  INCLUDES DESTINATION ${QUORVEL_INCLUDE_DIR})
install(EXPORT QuorvelTargets NAMESPACE Quorvel:: DESTINATION ${QUORVEL_CMAKE_DIR} COMPONENT Development)

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/QuorvelConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/QuorvelConfig.cmake INSTALL_DESTINATION ${QUORVEL_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/QuorvelConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/QuorvelConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/QuorvelConfigVersion.cmake
  DESTINATION ${QUORVEL_CMAKE_DIR} COMPONENT Development)

# The pkg-config file finds the prefix from where it lies, however deep the library folder is
# (lib, or lib/x86_64-linux-gnu on Debian).
set(QUORVEL_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH QUORVEL_PC_TO_PREFIX /${QUORVEL_PC_DIR} /)
string(REGEX REPLACE "/$" "" QUORVEL_PC_TO_PREFIX "${QUORVEL_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/quorvel.pc.in ${CMAKE_CURRENT_BINARY_DIR}/quorvel.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/quorvel.pc DESTINATION ${QUORVEL_PC_DIR} COMPONENT Development)
