# Which layer sees which: engine/ sees only itself, game/ the engine and itself, app/ all three,
# and server/ (the leaderboard server, beside the program) those three and itself; nothing
# includes server/.
# A quoted include names its header from the source root, so its first folder says which layer
# it reaches into. SDL stays in the backend files: the engine's `*_sdl.cpp` and the windowed
# program's loop; the rest builds and runs headless. A source that breaks a rule stops
# configuring (and building), naming the file and the include, so a shortcut never lands quietly.
#
# Configuring runs it over the source tree; it also runs alone, as
#   cmake -DREDRUN_LAYERS_ROOT=<a tree with engine/, game/, app/> -P cmake/layers.cmake
# which the build does whenever a source changes, and the tests do over planted files.
if(CMAKE_SCRIPT_MODE_FILE)
    cmake_minimum_required(VERSION 3.25)
endif()

function(redrun_check_layer root folder)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "SDL_FILES" "SEES")
    file(GLOB_RECURSE sources ${root}/${folder}/*.cpp ${root}/${folder}/*.h
        ${root}/${folder}/*.h.in)
    list(TRANSFORM arg_SEES APPEND / OUTPUT_VARIABLE roots)
    string(JOIN ", " roots ${roots})
    set(problems)
    foreach(source IN LISTS sources)
        cmake_path(RELATIVE_PATH source BASE_DIRECTORY ${root} OUTPUT_VARIABLE shown)
        file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include")
        foreach(line IN LISTS includes)
            if(line MATCHES "include[ \t]*\"([^\"]*)\"")
                set(header ${CMAKE_MATCH_1})
                string(REGEX MATCH "^[^/]*" reached "${header}")
                if(NOT header MATCHES "/" OR NOT reached IN_LIST arg_SEES)
                    list(APPEND problems "${shown}: `${line}`: ${folder}/ may include only "
                        "headers of ${roots}, named from the source root\n")
                endif()
            elseif(line MATCHES "include[ \t]*<(SDL2/)?SDL[^>]*>")
                if(NOT arg_SDL_FILES OR NOT shown MATCHES "${arg_SDL_FILES}")
                    list(APPEND problems "${shown}: `${line}`: SDL belongs in the backend files "
                        "only, so the rest of ${folder}/ builds and tests headless\n")
                endif()
            endif()
        endforeach()
    endforeach()
    if(problems)
        string(JOIN "" text ${problems})
        message(FATAL_ERROR "Includes past their layer:\n${text}")
    endif()
endfunction()

function(redrun_check_layers root)
    redrun_check_layer(${root} engine SEES engine SDL_FILES "^engine/.*_sdl\\.cpp$")
    redrun_check_layer(${root} game SEES engine game)
    redrun_check_layer(${root} app SEES engine game app
        SDL_FILES "^app/windowed(_web)?\\.cpp$")
    redrun_check_layer(${root} server SEES engine game app server)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED REDRUN_LAYERS_ROOT)
    redrun_check_layers(${REDRUN_LAYERS_ROOT})
endif()
