# The browser build's settings, included by the top-level CMakeLists.txt when emcc compiles
# (emcmake cmake ...). No SDL window and no libpng here: the game draws through the web backend
# (backends/web/) and PNG datastreams go through the page's codec (png_codec.js on npm's fflate,
# bundled by esbuild; the packages are installed by `npm ci` in web/, which web.sh runs).
set(ORBIVANE_WINDOW OFF CACHE BOOL "" FORCE)

# C++ exceptions carry stream errors: emscripten turns them off unless asked. WebAssembly's own
# exceptions, not JS-based ones: no JS trampoline around every call that may throw.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions -sALLOW_MEMORY_GROWTH=1)

find_program(ORBIVANE_ESBUILD esbuild PATHS ${CMAKE_CURRENT_LIST_DIR}/node_modules/.bin NO_DEFAULT_PATH)
if(NOT ORBIVANE_ESBUILD)
  message(FATAL_ERROR "esbuild is missing: run `npm ci` in web/ first (web.sh does)")
endif()

set(ORBIVANE_PNG_CODEC_JS ${CMAKE_BINARY_DIR}/web/png_codec.bundle.js)
add_custom_command(OUTPUT ${ORBIVANE_PNG_CODEC_JS}
  COMMAND ${ORBIVANE_ESBUILD} ${CMAKE_CURRENT_LIST_DIR}/png_codec.js --bundle --minify --format=iife
          --target=es2017 --log-level=warning --outfile=${ORBIVANE_PNG_CODEC_JS}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/png_codec.js ${CMAKE_CURRENT_LIST_DIR}/package-lock.json
  COMMENT "Bundling the PNG codec")
add_custom_target(orbivane_png_codec_js DEPENDS ${ORBIVANE_PNG_CODEC_JS})

# What every program linking the PNG reader needs: the codec ahead of the module, the bridge into it.
add_library(orbivane_web_png INTERFACE)
add_dependencies(orbivane_web_png orbivane_png_codec_js)
target_link_options(orbivane_web_png INTERFACE
  "SHELL:--pre-js ${ORBIVANE_PNG_CODEC_JS}"
  "SHELL:--js-library ${CMAKE_CURRENT_LIST_DIR}/png_bridge.js")
set_property(TARGET orbivane_web_png PROPERTY INTERFACE_LINK_DEPENDS
  ${ORBIVANE_PNG_CODEC_JS} ${CMAKE_CURRENT_LIST_DIR}/png_bridge.js)
