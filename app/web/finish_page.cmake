# Finishes the page once emcc has written redrun.js, redrun.wasm and redrun.data into OUT:
# draws the icons from the red character, writes the manifest, names the build by a hash of
# everything it serves, writes that name into index.html and the service worker (sw.js) with
# the digest of every file the worker keeps, and writes a compressed copy beside each file a
# host would send compressed (.gz, and .br where brotli is installed).
#   cmake -DWEB=<app/web> -DOUT=<folder> -DSKIN=<the character's svg> [-DSHELL=<page>]
#         [-DPICTURES_PROGRAM=<desktop redrun> -DPICTURE_SIZES=<WxH,...>] -P finish_page.cmake
# SHELL is the page's template, app/web/shell.html unless given (the browser test gives another
# to make a second build).
foreach(_needed WEB OUT SKIN)
    if(NOT DEFINED ${_needed})
        message(FATAL_ERROR "finish_page.cmake needs -D${_needed}=...")
    endif()
endforeach()
if(NOT DEFINED SHELL)
    set(SHELL ${WEB}/shell.html)
endif()
find_program(RSVG rsvg-convert)
if(NOT RSVG)
    message(FATAL_ERROR "the page's icons need rsvg-convert (apt-get install librsvg2-bin)")
endif()
find_program(GZIP gzip REQUIRED)
find_program(BROTLI brotli)

# --- the icons -----------------------------------------------------------------------------
# The character's own drawing, inside a square of `size` pixels: `fill` of it for the drawing,
# on `background` ("none" for a clear one). A maskable icon keeps its drawing inside the middle
# circle that every launcher's mask leaves whole (80 % of the side), so it gets less.
file(READ ${SKIN} _skin)
string(REGEX REPLACE "^.*<svg[^>]*>" "" _skin "${_skin}")
string(REGEX REPLACE "</svg>.*$" "" _skin "${_skin}")
function(draw_icon name size fill background)
    math(EXPR _side "60 * 100 / ${fill}")
    math(EXPR _offset "(${_side} - 60) / 2")
    set(_rect "")
    if(NOT background STREQUAL "none")
        set(_rect "<rect width=\"${_side}\" height=\"${_side}\" fill=\"${background}\"/>")
    endif()
    set(_svg "${OUT}/${name}.svg.tmp")
    file(WRITE ${_svg} "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ${_side} ${_side}\">${_rect}<g transform=\"translate(${_offset} ${_offset})\">${_skin}</g></svg>\n")
    execute_process(COMMAND ${RSVG} -w ${size} -h ${size} -o ${OUT}/${name}.png ${_svg}
                    RESULT_VARIABLE _failed)
    file(REMOVE ${_svg})
    if(_failed)
        message(FATAL_ERROR "rsvg-convert could not draw ${name}.png")
    endif()
endfunction()
# The splash's colour, the menu's purple sky; the manifest and the page's theme use it too.
set(COLOUR "#6a4fb3")
draw_icon(icon-32 32 96 none)
draw_icon(icon-192 192 92 none)
draw_icon(icon-512 512 92 none)
draw_icon(icon-maskable-512 512 62 "${COLOUR}")
configure_file(${WEB}/manifest.webmanifest ${OUT}/manifest.webmanifest @ONLY)

# --- the build's name ----------------------------------------------------------------------
# Every file the worker keeps, by the address the page asks for it (the page itself is
# index.html, whichever name it is opened by). The name hashes their digests and the page's template, so any
# change to what is served gives a new name, and a new name a new worker and a new cache.
set(_kept redrun.js redrun.wasm redrun.data redrun-sprites.data redrun-sounds.data
    manifest.webmanifest icon-32.png icon-192.png icon-512.png icon-maskable-512.png)
set(_digests "")
foreach(_file ${_kept})
    file(SHA256 ${OUT}/${_file} _digest)
    string(APPEND _digests "${_file} ${_digest}\n")
endforeach()
file(SHA256 ${SHELL} _digest)
string(APPEND _digests "shell ${_digest}\n")
string(SHA256 BUILD "${_digests}")
string(SUBSTRING ${BUILD} 0 16 BUILD)

# --- the first frame's pictures ------------------------------------------------------------
# For each canvas size in PICTURE_SIZES (WxH,...), the desktop program PICTURES_PROGRAM draws the
# menu's first frame at that size and its raster cache's entries become
# redrun-pictures-WxH.data, stamped with this build's time (pictures.py): a first visit on a
# canvas of that size over a fast network fetches them instead of rasterising (page.js). They
# follow from the files named above and the program, so they are not part of the name.
set(PICTURES "")
set(_pictures)
file(GLOB _old ${OUT}/redrun-pictures-*)
if(_old)
    file(REMOVE ${_old})
endif()
string(REPLACE "," ";" PICTURE_SIZES "${PICTURE_SIZES}")
if(PICTURES_PROGRAM AND PICTURE_SIZES)
    find_program(PYTHON3 python3 REQUIRED)
    set(_made)  # one "digest|file|sizes|names" per distinct pack
    foreach(_size ${PICTURE_SIZES})
        set(_scratch ${OUT}/pictures-${_size}.tmp)
        set(_pack ${OUT}/pictures-${_size}.tmp.data)
        file(REMOVE_RECURSE ${_scratch})
        file(MAKE_DIRECTORY ${_scratch})
        execute_process(COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
                                ${PICTURES_PROGRAM} --scene 1 --size ${_size} --seconds 0
                                --screenshot ${_scratch}/menu.png --data-dir ${_scratch}
                        RESULT_VARIABLE _failed OUTPUT_QUIET ERROR_VARIABLE _said)
        if(_failed)
            message(FATAL_ERROR "${PICTURES_PROGRAM} could not draw the menu at ${_size}: ${_said}")
        endif()
        execute_process(COMMAND ${PYTHON3} ${WEB}/pictures.py ${_pack}
                                --folder ${_scratch}/raster-cache --build ${BUILD}
                        RESULT_VARIABLE _failed OUTPUT_VARIABLE _names
                        OUTPUT_STRIP_TRAILING_WHITESPACE)
        file(REMOVE_RECURSE ${_scratch})
        if(_failed)
            message(FATAL_ERROR "pictures.py could not pack the pictures for ${_size}")
        endif()
        # Canvases of one height and a little different widths lay the menu out alike: one
        # pack serves every size that made the same pictures.
        file(SHA256 ${_pack} _digest)
        set(_found -1)
        list(LENGTH _made _count)
        if(_count GREATER 0)
            math(EXPR _last "${_count} - 1")
            foreach(_i RANGE ${_last})
                list(GET _made ${_i} _entry)
                if(_entry MATCHES "^${_digest}[|]")
                    set(_found ${_i})
                endif()
            endforeach()
        endif()
        if(_found GREATER -1)
            list(GET _made ${_found} _entry)
            list(REMOVE_AT _made ${_found})
            string(REPLACE "|sizes:" "|sizes:'${_size}', " _entry "${_entry}")
            list(INSERT _made ${_found} "${_entry}")
            file(REMOVE ${_pack})
        else()
            file(RENAME ${_pack} ${OUT}/redrun-pictures-${_size}.data)
            list(APPEND _made "${_digest}|redrun-pictures-${_size}.data|sizes:'${_size}'|${_names}")
        endif()
    endforeach()
    foreach(_entry ${_made})
        string(REPLACE "|" ";" _parts "${_entry}")
        list(GET _parts 1 _file)
        list(GET _parts 2 _sizes)
        list(GET _parts 3 _names)
        string(REPLACE "sizes:" "" _sizes "${_sizes}")
        # Compressed now: the page weighs the fetch by the bytes a host sends.
        execute_process(COMMAND ${GZIP} -9 -n -k -f ${OUT}/${_file})
        file(TOUCH_NOCREATE ${OUT}/${_file}.gz)
        file(SIZE ${OUT}/${_file}.gz _sent)
        if(BROTLI)
            execute_process(COMMAND ${BROTLI} -q 11 -k -f ${OUT}/${_file})
            file(TOUCH_NOCREATE ${OUT}/${_file}.br)
            file(SIZE ${OUT}/${_file}.br _sent)
        endif()
        string(APPEND PICTURES
               "{ sizes: [${_sizes}], file: '${_file}', bytes: ${_sent}, names: ${_names} }, ")
        list(APPEND _pictures ${_file})
    endforeach()
endif()

# The byte counts the splash's progress bar is measured against.
file(SIZE ${OUT}/redrun.wasm WASM_BYTES)
file(SIZE ${OUT}/redrun.data DATA_BYTES)
configure_file(${SHELL} ${OUT}/index.html @ONLY)

file(SHA256 ${OUT}/index.html _page)
set(FILES "    ['index.html', '${_page}'],\n")
foreach(_file ${_kept} ${_pictures})
    file(SHA256 ${OUT}/${_file} _digest)
    string(APPEND FILES "    ['${_file}', '${_digest}'],\n")
endforeach()
configure_file(${WEB}/sw.js ${OUT}/sw.js @ONLY)

# --- compressed copies ---------------------------------------------------------------------
# Pictures are compressed already; everything else goes out smaller. A copy is written anew
# only when its file changed, the slow part being the data file's brotli.
foreach(_file index.html redrun.js redrun.wasm redrun.data redrun-sprites.data redrun-sounds.data
        manifest.webmanifest sw.js ${_pictures})
    set(_from ${OUT}/${_file})
    if(NOT EXISTS ${_from}.gz OR ${_from} IS_NEWER_THAN ${_from}.gz)
        execute_process(COMMAND ${GZIP} -9 -n -k -f ${_from} RESULT_VARIABLE _failed)
        if(_failed)
            message(FATAL_ERROR "gzip failed on ${_file}")
        endif()
        # gzip gives the copy its file's time, which would count as not older next time.
        file(TOUCH_NOCREATE ${_from}.gz)
    endif()
    if(BROTLI AND (NOT EXISTS ${_from}.br OR ${_from} IS_NEWER_THAN ${_from}.br))
        execute_process(COMMAND ${BROTLI} -q 11 -k -f ${_from} RESULT_VARIABLE _failed)
        if(_failed)
            message(FATAL_ERROR "brotli failed on ${_file}")
        endif()
        file(TOUCH_NOCREATE ${_from}.br)
    endif()
endforeach()
message(STATUS "page build ${BUILD} in ${OUT}")
