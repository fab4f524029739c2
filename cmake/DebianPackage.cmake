# A Debian package of the installed program: `cpack -G DEB` in a Release build (scripts/package.sh).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tabletten)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tabletten-Projekt <tabletten@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Vorrat an Medikamenten im Blick behalten")
set(CPACK_PACKAGE_DESCRIPTION "Ein kleines Programm für eine Person, die täglich bis zu zehn
Medikamente nimmt. Es zeigt je Medikament, wie viele Tage der Vorrat reicht,
an welchem Tag er zu Ende geht, und eine grüne, gelbe oder rote Lampe. Es
zieht die seit dem letzten Speichern vergangenen Tage ab und rät, an welchem
Tag das Speichern am besten ist, wenn halbe oder viertel Tabletten genommen
werden.
.
Mit --liste zeigt es den Vorrat auf dem Terminal, mit --erinnern meldet es
beim Anmelden, welche Tabletten bald zu Ende gehen.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://example.org/tabletten)
# The libraries the program links, as dpkg-shlibdeps finds them; then what it needs at run time
# without linking: the German texts of system reasons and of GTK itself, and the window's fonts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc-l10n, libgtk2.0-common, fonts-liberation")
# A screen reader reaches the window through these; the program runs without them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libatk-adaptor, libgail-common")
# Debian keeps manuals and changelogs compressed and the licence text in common-licenses; the
# staged files are brought into that shape before they are packed.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianLayout.cmake)
set(CPACK_TABLETTEN_CHANGELOG ${PROJECT_SOURCE_DIR}/data/changelog)
include(CPack)
