# The page, in the build folder itself: index.html (shell.html), redrun.js, redrun.wasm and
# redrun.data, the last holding the scenes, sprites, generated sounds and interface fonts at the
# paths the program reads them from (the same ones as in a build tree); then what makes it an
# app (finish_page.cmake): the manifest, the icons, the service worker and the compressed
# copies. The page is written by our own step rather than by emcc --shell-file, whose HTML
# minifier fails in Debian's emscripten.
get_property(_generated GLOBAL PROPERTY REDRUN_GENERATED_RESOURCES)
set(_web ${CMAKE_CURRENT_SOURCE_DIR}/web)
set_target_properties(redrun PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# (SHELL: keeps CMake from merging the repeated --preload-file options into one.)
target_link_options(redrun PRIVATE
    "SHELL:--pre-js ${_web}/page.js"
    -lidbfs.js
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=64MB
    -sFORCE_FILESYSTEM=1
    "-sEXPORTED_RUNTIME_METHODS=['FS','addRunDependency','removeRunDependency']"
    "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']"
    # The JavaScript helpers SDL's audio calls (emscripten's own SDL port brings them along);
    # from a file, as their names start with a '$' the shell would take for a variable.
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${_web}/sdl_helpers.json"
    "SHELL:--exclude-file '*.md'"
    "SHELL:--preload-file ${REDRUN_SOURCE_DIR}/game/scenes@${REDRUN_SOURCE_DIR}/game/scenes"
    "SHELL:--preload-file ${REDRUN_SOURCE_DIR}/game/resources@${REDRUN_SOURCE_DIR}/game/resources"
    "SHELL:--preload-file ${_generated}@${_generated}"
    "SHELL:--preload-file ${REDRUN_FONT_REGULAR}@${REDRUN_FONT_REGULAR}"
    "SHELL:--preload-file ${REDRUN_FONT_BOLD}@${REDRUN_FONT_BOLD}")
set(_skin ${REDRUN_SOURCE_DIR}/game/resources/Characters/skin0.svg)
add_custom_command(TARGET redrun POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DWEB=${_web} -DOUT=${CMAKE_BINARY_DIR} -DSKIN=${_skin}
            -P ${_web}/finish_page.cmake
    VERBATIM)
# A change to any of the page's parts relinks, which runs the step again.
set_property(TARGET redrun APPEND PROPERTY LINK_DEPENDS ${_web}/page.js ${_web}/shell.html
    ${_web}/sw.js ${_web}/manifest.webmanifest ${_web}/finish_page.cmake ${_skin})
