# The Windows downloads from the install rules (cpack, as scripts/package-windows runs it):
# Quorvel-<version>-win64.zip with both programs, the static library with its headers and CMake
# package for MinGW users, and the README; and an installer made with NSIS that puts the same in
# Program Files, adds the Start menu's "Quorvel Demo", on request puts quorvel-page.exe on the
# PATH, and registers an uninstaller with its version and publisher in Windows' list of programs.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION . COMPONENT Documentation)

set(CPACK_GENERATOR ZIP NSIS)
# The values reach the generators as written here (the installer script's quotes and ${...}).
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME Quorvel)
set(CPACK_PACKAGE_VENDOR "The Quorvel developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Writes a web page that holds a table")
set(CPACK_PACKAGE_FILE_NAME Quorvel-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Quorvel)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Quorvel)
set(CPACK_STRIP_FILES ON)
# One zip and one installer with everything, not a package per component.
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_MONOLITHIC_INSTALL ON)

# The Start menu's entry: bin\quorvel-demo.exe under the name "Quorvel Demo".
set(CPACK_PACKAGE_EXECUTABLES quorvel-demo "Quorvel Demo")
set(CPACK_NSIS_PACKAGE_NAME "Quorvel ${PROJECT_VERSION}")
set(CPACK_NSIS_DISPLAY_NAME "Quorvel ${PROJECT_VERSION}")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_INSTALLED_ICON_NAME "bin\\quorvel-demo.exe")
set(CPACK_NSIS_MUI_ICON ${PROJECT_BINARY_DIR}/demo/res/icons/icon-128.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_BINARY_DIR}/demo/res/icons/icon-128.ico)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# The options page asks whether bin goes on the PATH. A silent install shows no page: there
# "/PATH" on the command line asks for it (for all users).
set(CPACK_NSIS_MODIFY_PATH ON)
# A 64-bit installer: it runs where 32-bit programs cannot (Wine without its 32-bit half). The
# Start menu folder is "Quorvel"; the uninstaller also removes the publisher's key that the
# installer made, once it is empty, so that nothing is left.
set(CPACK_NSIS_DEFINES "Target amd64-unicode
!include \"FileFunc.nsh\"
!define MUI_STARTMENUPAGE_DEFAULTFOLDER \"Quorvel\"
Function un.onUninstSuccess
  DeleteRegKey /ifempty SHCTX \"Software\\${CPACK_PACKAGE_VENDOR}\"
FunctionEnd")
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "
  \${GetParameters} $R0
  ClearErrors
  \${GetOptions} $R0 \"/PATH\" $R1
  IfErrors quorvel_path_asked
    StrCpy $DO_NOT_ADD_TO_PATH \"0\"
    StrCpy $ADD_TO_PATH_ALL_USERS \"1\"
    StrCpy $ADD_TO_PATH_CURRENT_USER \"0\"
    Push \"DoNotAddToPath\"
    Push \"0\"
    Call ConditionalAddToRegistry
    Push \"AddToPathAllUsers\"
    Push \"1\"
    Call ConditionalAddToRegistry
  quorvel_path_asked:
")
include(CPack)
