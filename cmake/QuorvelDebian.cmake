# Debian packages from the install rules (cpack -G DEB, as scripts/package runs it), split as
# Debian splits a library and its programs: the shared object, the development files, the
# command-line tool and the desktop program, each a package of its own.
set(QUORVEL_MAINTAINER "Quorvel developers <quorvel@example.org>" CACHE STRING "The packages' maintainer")
set(QUORVEL_DEBIAN_RELEASE 1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VENDOR "The Quorvel developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${QUORVEL_MAINTAINER})
# Every package has a summary line of its own below; none is put in front of it.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QUORVEL_DEBIAN_RELEASE})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Dependencies on other packages come from the binaries; the packages' own library is found in
# this build, and the dependency on it is the component dependency below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR})
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libquorvel1)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# The loader's cache is brought up to date by libc's trigger.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/triggers)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "library that writes a web page holding a table
Quorvel fills its built-in HTML templates with your texts and writes a page
with a centred, captioned table, an optional scrolling banner and a footer,
safely: a failed write never destroys the file that was there.
.
This package holds the shared library.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libquorvel-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS Runtime)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "library that writes a web page holding a table (development files)
Quorvel fills its built-in HTML templates with your texts and writes a page
with a centred, captioned table, an optional scrolling banner and a footer,
safely: a failed write never destroys the file that was there.
.
This package holds the C++ headers, the CMake package (find_package(Quorvel))
and the pkg-config file (quorvel).")

set(CPACK_DEBIAN_PAGE_PACKAGE_NAME quorvel-page)
set(CPACK_DEBIAN_PAGE_PACKAGE_SECTION text)
set(CPACK_COMPONENT_PAGE_DEPENDS Runtime)
# --open hands the page to xdg-open.
set(CPACK_DEBIAN_PAGE_PACKAGE_SUGGESTS xdg-utils)
set(CPACK_DEBIAN_PAGE_DESCRIPTION "write a web page holding a table, from a CSV file
quorvel-page makes an HTML page with a captioned table from comma-separated
values, with every text escaped, or the demo table page of Quorvel Demo. It
reads from files or standard input and writes to a file or standard output.")

set(CPACK_DEBIAN_DEMO_PACKAGE_NAME quorvel-demo)
set(CPACK_DEBIAN_DEMO_PACKAGE_SECTION x11)
set(CPACK_COMPONENT_DEMO_DEPENDS Runtime)
# The page opens in the browser through xdg-open.
set(CPACK_DEBIAN_DEMO_PACKAGE_RECOMMENDS xdg-utils)
set(CPACK_DEBIAN_DEMO_DESCRIPTION "desktop program that makes a table page and opens it
Quorvel Demo is a one-dialog Qt program: type the number of columns and rows,
choose a scrolling banner, and press Create Html: the page is written to the
file you name and opened in your web browser.")

set(CPACK_COMPONENTS_ALL Development)
if(BUILD_SHARED_LIBS)
  list(APPEND CPACK_COMPONENTS_ALL Runtime)
endif()
if(QUORVEL_BUILD_CLI)
  list(APPEND CPACK_COMPONENTS_ALL Page)
endif()
if(QUORVEL_BUILD_DEMO)
  list(APPEND CPACK_COMPONENTS_ALL Demo)
endif()

# Each package carries the copyright notice and the changelog where Debian looks for them.
set(QUORVEL_DEBIAN_CHANGELOG ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz)
add_custom_command(OUTPUT ${QUORVEL_DEBIAN_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/debian
  COMMAND gzip -9 -n -c ${CMAKE_CURRENT_LIST_DIR}/debian/changelog > ${QUORVEL_DEBIAN_CHANGELOG}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/debian/changelog
  COMMENT "Compressing the Debian changelog")
add_custom_target(quorvel_debian_changelog ALL DEPENDS ${QUORVEL_DEBIAN_CHANGELOG})
# Every package holds it: whatever part is built, the changelog is there to install.
add_dependencies(quorvel quorvel_debian_changelog)
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${component} upper)
  set(doc ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${QUORVEL_DEBIAN_CHANGELOG} DESTINATION ${doc}
    COMPONENT ${component})
endforeach()

include(CPack)
