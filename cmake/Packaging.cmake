# `cpack -G DEB` in a build configured with -DCMAKE_INSTALL_PREFIX=/usr (scripts/package.sh)
# builds zentrix2_<version>-<release>_<arch>.deb. Library dependencies are derived from the
# program by dpkg-shlibdeps; listed by hand are only what the program loads at run time without
# linking it: Qt's platform plugins, the fonts of the Chinese texts, and the opener of the
# help menu's tutorials.

# The package carries the program's own version (the About box's), read from the source.
file(STRINGS ${PROJECT_SOURCE_DIR}/src/params/ProgramVersion.h zx_version_line REGEX "kProgramVersion\\{")
string(REGEX MATCH "\\{([0-9]+), *([0-9]+), *([0-9]+), *([0-9]+)\\}" zx_version_match "${zx_version_line}")
if(NOT zx_version_match)
  message(FATAL_ERROR "Packaging: no program version in src/params/ProgramVersion.h")
endif()
set(CPACK_PACKAGE_VERSION "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${CMAKE_MATCH_3}.${CMAKE_MATCH_4}")

set(CPACK_PACKAGE_NAME zentrix2)
set(CPACK_PACKAGE_VENDOR "Zentrix2")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Touch-panel test station for maXTouch controllers")
set(CPACK_PACKAGE_DESCRIPTION
    "Zentrix2 tests touch panels on a production line: it reads every node of the panel's\n"
    "electrode matrix through the maXTouch controller over USB, shows the live grid, judges each\n"
    "frame PASS or FAIL, drives the tester bridge's buzzer and writes test records, with barcode\n"
    "scanner codes. Installs the program, its desktop entry and the udev rules that let the\n"
    "operator's account use the station's devices.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "Zentrix2 maintainers <maintainers@zentrix2.invalid>" CACHE STRING "Package maintainer")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, libqt6sql6-sqlite, fonts-noto-cjk, fonts-liberation, adduser")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libqt6sql6-psql")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/resources/debian/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
