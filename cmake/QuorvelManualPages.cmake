# quorvel_add_manual_page(source COMPONENT component PROGRAM target): installs the roff page
# `source` (name.1) compressed, as Debian keeps manual pages, to share/man/man1. The page is made
# whenever its program is, so that a build of the program alone leaves nothing to install missing.
function(quorvel_add_manual_page source)
  cmake_parse_arguments(ARG "" "COMPONENT;PROGRAM" "" ${ARGN})
  get_filename_component(name ${source} NAME)
  set(compressed ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
  # -n: no name or time stamp inside, so that the file is the same at every build.
  add_custom_command(OUTPUT ${compressed}
    COMMAND gzip -9 -n -c ${CMAKE_CURRENT_SOURCE_DIR}/${source} > ${compressed}
    DEPENDS ${source}
    COMMENT "Compressing the manual page ${name}")
  add_custom_target(manual_page_${name} ALL DEPENDS ${compressed})
  add_dependencies(${ARG_PROGRAM} manual_page_${name})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${ARG_COMPONENT})
endfunction()
