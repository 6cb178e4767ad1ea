# The Debian package CPack makes of an installation (cpack -G DEB in the build folder).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME schlagmerge)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT
    "Seed 50066892 maintainers <maintainers@users.noreply.c-seed-50066892.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Schlagdaten eines Erntejahres aus zwei Datenordnern zusammenführen")
# The summary above is the synopsis; this is the extended description below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "schlagmerge führt die Schlagdaten (Schlagliste, Arbeitsdaten, Flurstücke und
Pachtdaten) eines Erntejahres aus zwei Datenordnern einer Ackerschlagkartei in
einem Zielordner zusammen. Die Schläge der zweiten Quelle bekommen interne
Indizes hinter denen der ersten, jede ersetzte Datei wird vorher gesichert,
und jeder Schritt steht im Protokoll.
.
Das Paket enthält das Fensterprogramm schlagmerge (Menüeintrag „Schlagdaten
zusammenführen“), das Befehlszeilenprogramm schlagmerge-cli und
schlagmerge-sample-data, das Beispieldaten zum Ausprobieren anlegt.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies from the libraries the programs are linked with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's labels were laid out for a narrow sans font; Liberation Sans comes closest.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation2)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
