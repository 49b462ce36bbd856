# Install rules and package files for the library: headers, static libraries, a CMake package
# (find_package(Orbivane COMPONENTS ...) giving Orbivane::<component>) and one pkg-config file per
# component (orbivane-<component>.pc). Everything goes to the install component `dev`; the game and
# the tools install themselves elsewhere.
#
# Layout under the prefix:
#   include/orbivane/<folder>/<header>.h   (so "font/font.h" keeps working with -I include/orbivane)
#   lib/liborbivane_<component>.a
#   lib/cmake/Orbivane/                    (config, version file, one targets file per component)
#   lib/pkgconfig/orbivane-<component>.pc
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ORBIVANE_INCLUDE_SUBDIR ${CMAKE_INSTALL_INCLUDEDIR}/orbivane)
set(ORBIVANE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Orbivane)
set(ORBIVANE_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# Components, lowest first, with their folders, descriptions and the system packages beneath them.
set(ORBIVANE_COMPONENTS runtime image platform headless gl sdl geometry colour font input widgets)
set(orbivane_folder_headless backends/headless)
set(orbivane_folder_gl backends/gl)
set(orbivane_folder_sdl backends/sdl)
set(orbivane_about_runtime "random numbers, ordered lists, strings, byte streams and embedded data")
set(orbivane_about_image "pixel buffers, images and PNG reading and writing")
set(orbivane_about_platform "the window, drawing and input layer with its clock")
set(orbivane_about_headless "a backend without a window: virtual clock, scripted input, recorded drawing")
set(orbivane_about_gl "the batched OpenGL renderer of the window backends")
set(orbivane_about_sdl "the SDL2/OpenGL window backend")
set(orbivane_about_geometry "integer Vector and rect with their stream records")
set(orbivane_about_colour "colour-space conversions, pixel compositing and 144 blend modes")
set(orbivane_about_font "bitmap fonts with the embedded font: drawing, measuring, wrapping, layout, export")
set(orbivane_about_input "key bindings with auto-repeat, modifier state, mouse state")
set(orbivane_about_widgets "an editable text field with selection, undo and a clipboard")
set(orbivane_system_pc_image libpng)
set(orbivane_system_pc_gl gl)
set(orbivane_system_pc_sdl "sdl2 gl")
# Headers that are a folder's own business and stay out of the installed tree: every *_internal.h,
# and these.
set(ORBIVANE_PRIVATE_HEADERS runtime/lowercase_table.h colour/spacerow.h)

file(RELATIVE_PATH orbivane_pc_to_prefix /${ORBIVANE_PKGCONFIG_DIR} /)
string(REGEX REPLACE "/$" "" orbivane_pc_to_prefix "${orbivane_pc_to_prefix}")

set(orbivane_installed)
set(ORBIVANE_PUBLIC_HEADERS)
set(orbivane_dependency_table "")
foreach(c ${ORBIVANE_COMPONENTS})
  set(target orbivane_${c})
  if(NOT TARGET ${target})
    continue()  # the sdl backend when ORBIVANE_WINDOW is off
  endif()
  list(APPEND orbivane_installed ${c})
  if(DEFINED orbivane_folder_${c})
    set(folder ${orbivane_folder_${c}})
  else()
    set(folder ${c})
  endif()

  # The components this one links, read from its own link libraries.
  get_target_property(links ${target} LINK_LIBRARIES)
  set(needs)
  foreach(l ${links})
    if(l MATCHES "^orbivane_(.+)$" AND CMAKE_MATCH_1 IN_LIST ORBIVANE_COMPONENTS)
      list(APPEND needs ${CMAKE_MATCH_1})
    endif()
  endforeach()
  string(APPEND orbivane_dependency_table "set(_Orbivane_needs_${c} ${needs})\n")

  set_target_properties(${target} PROPERTIES EXPORT_NAME ${c})
  install(TARGETS ${target} EXPORT Orbivane-${c}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
  install(EXPORT Orbivane-${c} NAMESPACE Orbivane:: FILE Orbivane-${c}-targets.cmake
    DESTINATION ${ORBIVANE_CMAKE_DIR} COMPONENT dev)

  file(GLOB headers RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  list(REMOVE_ITEM headers ${ORBIVANE_PRIVATE_HEADERS})
  list(FILTER headers EXCLUDE REGEX "_internal\\.h$")
  install(FILES ${headers} DESTINATION ${ORBIVANE_INCLUDE_SUBDIR}/${folder} COMPONENT dev)
  list(TRANSFORM headers PREPEND ${PROJECT_SOURCE_DIR}/)
  list(APPEND ORBIVANE_PUBLIC_HEADERS ${headers})  # for the API reference (docs/api/)

  # pkg-config: this component's library, and Requires for the components and packages beneath it.
  set(pc_requires)
  foreach(n ${needs})
    list(APPEND pc_requires orbivane-${n})
  endforeach()
  if(DEFINED orbivane_system_pc_${c})
    list(APPEND pc_requires ${orbivane_system_pc_${c}})
  endif()
  string(REPLACE ";" " " ORBIVANE_PC_REQUIRES "${pc_requires}")
  set(ORBIVANE_PC_NAME orbivane-${c})
  set(ORBIVANE_PC_ABOUT "${orbivane_about_${c}}")
  set(ORBIVANE_PC_LIB orbivane_${c})
  configure_file(${CMAKE_CURRENT_LIST_DIR}/orbivane.pc.in ${PROJECT_BINARY_DIR}/pkgconfig/orbivane-${c}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/orbivane-${c}.pc
    DESTINATION ${ORBIVANE_PKGCONFIG_DIR} COMPONENT dev)
endforeach()

# orbivane/version.h travels with the runtime.
install(FILES ${ORBIVANE_GENERATED_DIR}/orbivane/version.h
  DESTINATION ${ORBIVANE_INCLUDE_SUBDIR}/orbivane COMPONENT dev)

string(REPLACE ";" ", " orbivane_installed_text "${orbivane_installed}")
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/OrbivaneConfig.cmake.in
  ${PROJECT_BINARY_DIR}/OrbivaneConfig.cmake INSTALL_DESTINATION ${ORBIVANE_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/OrbivaneConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/OrbivaneConfig.cmake ${PROJECT_BINARY_DIR}/OrbivaneConfigVersion.cmake
  DESTINATION ${ORBIVANE_CMAKE_DIR} COMPONENT dev)
