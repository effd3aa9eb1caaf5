# The page, in the build folder itself: index.html (shell.html), redrun.js, redrun.wasm and
# redrun.data, the last holding what the first frame needs (the scenes, the interface fonts and
# the sprites the menu draws, menu_sprites.txt) at the paths the program reads them from (the
# same ones as in a build tree); redrun-sprites.data (every other sprite) and
# redrun-sounds.data (the generated sounds), which the page fetches behind its first frame
# (pack.py); then what makes it an app (finish_page.cmake): the manifest, the icons, the
# service worker and the compressed copies. The page is written by our own step rather than by
# emcc --shell-file, whose HTML minifier fails in Debian's emscripten.
get_property(_generated GLOBAL PROPERTY REDRUN_GENERATED_RESOURCES)
set(_web ${CMAKE_CURRENT_SOURCE_DIR}/web)
set(_resources ${REDRUN_SOURCE_DIR}/game/resources)

# The menu's sprites go in the first pack, each at its own path; the rest are listed for the
# later one (source, path, resource-relative name).
file(STRINGS ${_web}/menu_sprites.txt _menu_patterns REGEX "^[^#]")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_web}/menu_sprites.txt)
set(_first_sprites)
foreach(_pattern IN LISTS _menu_patterns)
    file(GLOB _found CONFIGURE_DEPENDS ${_resources}/${_pattern})
    if(NOT _found)
        message(FATAL_ERROR "menu_sprites.txt: nothing matches ${_pattern}")
    endif()
    list(APPEND _first_sprites ${_found})
endforeach()
list(REMOVE_DUPLICATES _first_sprites)
file(GLOB_RECURSE _all_sprites CONFIGURE_DEPENDS ${_resources}/*.svg ${_resources}/*.png)
set(_later_list "")
set(_first_options)
foreach(_sprite IN LISTS _all_sprites)
    file(RELATIVE_PATH _relative ${_resources} ${_sprite})
    if(_sprite IN_LIST _first_sprites)
        list(APPEND _first_options "SHELL:--preload-file ${_sprite}@${_sprite}")
    else()
        string(APPEND _later_list "${_sprite}\t${_sprite}\t${_relative}\n")
    endif()
endforeach()
set(_later_sprites ${CMAKE_BINARY_DIR}/web-later-sprites.txt)
file(WRITE ${_later_sprites} "${_later_list}")
# What is still to come, read by the program (app/windowed_web.cpp) from the first pack.
set(_awaited ${CMAKE_BINARY_DIR}/web-awaited.txt)
set(REDRUN_WEB_AWAITED /redrun/awaited.txt)
target_compile_definitions(redrun PRIVATE REDRUN_WEB_AWAITED="${REDRUN_WEB_AWAITED}")
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(TARGET redrun PRE_LINK
    COMMAND ${CMAKE_COMMAND} -E rm -f ${_awaited}
    COMMAND ${Python3_EXECUTABLE} ${_web}/pack.py ${CMAKE_BINARY_DIR}/redrun-sprites.data
            --awaited ${_awaited} --list ${_later_sprites}
    COMMAND ${Python3_EXECUTABLE} ${_web}/pack.py ${CMAKE_BINARY_DIR}/redrun-sounds.data
            --awaited ${_awaited} --folder ${_generated}
    VERBATIM)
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
    "SHELL:--preload-file ${_resources}/Services@${_resources}/Services"
    ${_first_options}
    "SHELL:--preload-file ${_awaited}@${REDRUN_WEB_AWAITED}"
    "SHELL:--preload-file ${REDRUN_FONT_REGULAR}@${REDRUN_FONT_REGULAR}"
    "SHELL:--preload-file ${REDRUN_FONT_BOLD}@${REDRUN_FONT_BOLD}")
set(_skin ${REDRUN_SOURCE_DIR}/game/resources/Characters/skin0.svg)
# The menu's first frame rasterised at build time for the canvases most phones get, by the
# desktop program (scripts/web.sh builds it first and names it here; without it the page
# rasterises them). The canvas is at most 1600 pixels tall, so phones at ratio 2 and up from 9:20
# (360x800, 412x915: 720 wide) to 9:19.5 (390x844, 393x852: 738, 739) get these; they all make
# the same pictures, so the page holds one pack for them.
set(REDRUN_WEB_PICTURES_PROGRAM "" CACHE FILEPATH
    "The desktop redrun that draws the page's first-frame pictures (empty: none are made)")
set(REDRUN_WEB_PICTURE_SIZES "719x1600,720x1600,738x1600,739x1600" CACHE STRING
    "The canvas sizes the page's first-frame pictures are made for, comma-separated")
add_custom_command(TARGET redrun POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DWEB=${_web} -DOUT=${CMAKE_BINARY_DIR} -DSKIN=${_skin}
            -DPICTURES_PROGRAM=${REDRUN_WEB_PICTURES_PROGRAM}
            -DPICTURE_SIZES=${REDRUN_WEB_PICTURE_SIZES}
            -P ${_web}/finish_page.cmake
    VERBATIM)
# A change to any of the page's parts relinks, which runs the step again.
set_property(TARGET redrun APPEND PROPERTY LINK_DEPENDS ${_web}/page.js ${_web}/shell.html
    ${_web}/sw.js ${_web}/manifest.webmanifest ${_web}/finish_page.cmake ${_web}/pack.py
    ${_web}/pictures.py
    ${_web}/menu_sprites.txt ${_skin})
