# The page, in the build folder itself: index.html (shell.html), redrun.js, redrun.wasm and
# redrun.data, the last holding the scenes, sprites, generated sounds and interface fonts at the
# paths the program reads them from (the same ones as in a build tree). The page is copied
# rather than made by emcc --shell-file, whose HTML minifier fails in Debian's emscripten.
get_property(_generated GLOBAL PROPERTY REDRUN_GENERATED_RESOURCES)
set(_web ${CMAKE_CURRENT_SOURCE_DIR}/web)
set_target_properties(redrun PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
configure_file(${_web}/shell.html ${CMAKE_BINARY_DIR}/index.html COPYONLY)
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
set_property(TARGET redrun APPEND PROPERTY LINK_DEPENDS ${_web}/page.js)
