# The Debian packages, built by `cpack -G DEB` in the build folder (packaging/build-deb.sh does it
# from a build of its own): orbivane_<version>_<arch>.deb from the install COMPONENT "game", whose
# dependencies dpkg-shlibdeps computes from the programs, and liborbivane-dev (below).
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
when every world is yours.")

# liborbivane-dev from the install COMPONENT "dev" (the library's headers, static libraries, CMake
# package and pkg-config files, and the font tool), when the build has it. Its dependencies are
# the development packages its pkg-config and CMake files ask for, and those dpkg-shlibdeps
# computes from the font tool.
include(GNUInstallDirs)
get_cmake_property(orbivane_install_components COMPONENTS)
if(dev IN_LIST orbivane_install_components)
  list(APPEND CPACK_COMPONENTS_ALL dev)
  set(CPACK_DEBIAN_DEV_PACKAGE_NAME liborbivane-dev)
  set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_DEV_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_DEV_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libpng-dev, libsdl2-dev, libgl-dev")
  set(CPACK_DEBIAN_DEV_FILE_NAME DEB-DEFAULT)
  set(CPACK_COMPONENT_DEV_DESCRIPTION "Orbivane 2D library (development files)
The reusable 2D library beneath the Orbivane game: bitmap fonts with their
own file format, word wrap and layout, an editable text field with undo, key
bindings with auto-repeat, mouse state, colour conversions, 144 blend modes,
PNG reading and writing, and a window, drawing and input layer with an SDL2
and OpenGL backend and a headless one for tests.
.
This package holds the headers, the static libraries, the CMake package
(find_package(Orbivane COMPONENTS ...)) and one pkg-config file per component,
and orbivane-font, a tool that inspects, exports, renders and builds the
library's bitmap font files, building them from TrueType, OpenType, PCF or
BDF faces.")
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/liborbivane-dev COMPONENT dev)
endif()

# orbivane-board from the install COMPONENT "board": the shared board service, when it is built.
if(TARGET orbivane-board)
  list(APPEND CPACK_COMPONENTS_ALL board)
  set(CPACK_DEBIAN_BOARD_PACKAGE_NAME orbivane-board)
  set(CPACK_DEBIAN_BOARD_PACKAGE_SECTION net)
  set(CPACK_DEBIAN_BOARD_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_BOARD_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_BOARD_PACKAGE_SUGGESTS "postgresql, nginx")
  set(CPACK_COMPONENT_BOARD_DESCRIPTION "shared board of Orbivane wins, each re-played before it is kept
orbivane-board is an HTTP service with a JSON API that ranks the wins of
Orbivane players per seed, with a board for each day's galaxy. Each win comes
with the game's replay, which the board re-simulates under the game's own
rules: the time it keeps is the verified one, and a replay that is no win is
refused.
.
It keeps its board in SQLite on one machine or in PostgreSQL, where several
instances can serve behind one load balancer. The package holds the program,
a systemd unit that runs it as an unprivileged user, and a sample nginx front.")
endif()

include(CPack)
