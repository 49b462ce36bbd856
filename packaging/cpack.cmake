# The Debian packages, built by `cpack -G DEB` in the build folder (scripts/package.sh does it from a
# build of its own): orbivane_<version>_<arch>.deb from the install COMPONENT "game". Dependencies
# are computed by dpkg-shlibdeps from the programs, not listed here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orbivane)
set(CPACK_PACKAGE_VENDOR "The Orbivane developers")
set(CPACK_PACKAGE_CONTACT "Orbivane developers <orbivane@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME orbivane)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_DEBIAN_GAME_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_GAME_FILE_NAME DEB-DEFAULT)
set(CPACK_COMPONENT_GAME_DESCRIPTION "real-time conquest of a generated galaxy
Orbivane is a small single-player game played against the clock. A seed
generates a galaxy of up to 36 red, green and blue worlds, each linked to
three neighbours; the same seed always gives the same galaxy. Owned worlds
yield resources of their colour, which buy the worlds next to your territory,
and a world surrounded by your territory joins it for free. The game is won
when every world is yours.
.
The package also holds orbivane-font, a tool that inspects, exports, renders
and builds the bitmap font files the game's library uses.")

include(CPack)
