# The Windows setup program, made by CPack's NSIS generator from the cross build (cpack -G NSIS
# in the build folder): schlagmerge-setup-<version>.exe installs both programs and the
# sample-data maker into Program Files\schlagmerge, with Start-menu entries for the window, a
# console for the command line and the uninstaller, and on request the command line's folder on
# the user's Path; its uninstaller removes what it installed and nothing of the users' data,
# settings and logs. The script is our own (packaging/windows/NSIS.template.in): CPack's own
# speaks English in places and shows a placeholder licence.
set(CPACK_GENERATOR NSIS)
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/windows)
set(CPACK_PACKAGE_NAME schlagmerge)
set(CPACK_PACKAGE_VENDOR schlagmerge-Projekt)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Schlagdaten zweier Datenordner zusammenführen")
set(CPACK_PACKAGE_FILE_NAME schlagmerge-setup-${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY schlagmerge)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY schlagmerge)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_PACKAGE_NAME "Schlagdaten zusammenführen")
set(CPACK_NSIS_DISPLAY_NAME "Schlagdaten zusammenführen")
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/src/app/schlagmerge.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/src/app/schlagmerge.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME schlagmerge.exe)
set(CPACK_NSIS_UNINSTALL_NAME Uninstall)
# The programs are 64-bit, and a 64-bit-only Windows (or Wine) starts no 32-bit setup program:
# the 64-bit Unicode stub (packaging/makensis-amd64.sh).
set(CPACK_NSIS_EXECUTABLE ${PROJECT_SOURCE_DIR}/packaging/makensis-amd64.sh)
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
