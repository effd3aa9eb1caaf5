# The game's sounds, synthesised at build time into ${REDRUN_GENERATED_RESOURCES}/Audio/: the
# effects as .wav, the music as .ogg (Ogg Vorbis, encoded by the host's oggenc from WAVs written
# to ${REDRUN_SOUND_SOURCES}/Audio/, outside the resource folder so a path finds one file).
# Include from any directory after redrun_warnings exists. Defines:
#   sound_synth           the synthesis library (standard library only; the tests use it too)
#   sound_gen             the generator program
#   game_sounds           (ALL) the generated files; re-made when sound_gen changes
#   REDRUN_GENERATED_RESOURCES  the folder, as a normal variable in the including scope and as
#                         the global property of the same name for directories added later.
#   REDRUN_SOUND_SOURCES  the music's WAVs, likewise (the tests compare them with the .ogg).
set(SOUND_GEN_DIR ${CMAKE_CURRENT_LIST_DIR})

add_library(sound_synth STATIC
    ${SOUND_GEN_DIR}/catalogue.cpp
    ${SOUND_GEN_DIR}/effects.cpp
    ${SOUND_GEN_DIR}/envelope.cpp
    ${SOUND_GEN_DIR}/filter.cpp
    ${SOUND_GEN_DIR}/generator.cpp
    ${SOUND_GEN_DIR}/music.cpp
    ${SOUND_GEN_DIR}/oscillator.cpp
    ${SOUND_GEN_DIR}/sequencer.cpp
    ${SOUND_GEN_DIR}/signal.cpp
    ${SOUND_GEN_DIR}/sound_check.cpp
    ${SOUND_GEN_DIR}/tone.cpp
    ${SOUND_GEN_DIR}/wav_writer.cpp)
target_include_directories(sound_synth PUBLIC ${REDRUN_SOURCE_DIR})
target_link_libraries(sound_synth PRIVATE redrun_warnings)
# Synthesis is per-sample loops, run at every build and by the sound tests: a Debug build
# optimises it too (sanitizers stay on).
target_compile_options(sound_synth PRIVATE $<$<CONFIG:Debug>:-O2>)

add_executable(sound_gen ${SOUND_GEN_DIR}/main.cpp)
target_link_libraries(sound_gen PRIVATE sound_synth redrun_warnings)
# Built for the browser, the generator runs under node, writing straight to the build folder
# (without node's fetch, which this emscripten's loader would take for a web page's).
set(_sound_gen_runner)
if(EMSCRIPTEN)
    find_program(REDRUN_NODE node REQUIRED)
    target_link_options(sound_gen PRIVATE -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1)
    set(_sound_gen_runner ${REDRUN_NODE} --no-experimental-fetch)
endif()

set(REDRUN_GENERATED_RESOURCES ${CMAKE_BINARY_DIR}/generated/resources)
set_property(GLOBAL PROPERTY REDRUN_GENERATED_RESOURCES ${REDRUN_GENERATED_RESOURCES})
set(REDRUN_SOUND_SOURCES ${CMAKE_BINARY_DIR}/generated/sound_src)
set_property(GLOBAL PROPERTY REDRUN_SOUND_SOURCES ${REDRUN_SOUND_SOURCES})

# Music is most of the download as WAV (30 MB of loops against 2.5 MB for all the rest). At
# quality 4 a loop is an eleventh of its WAV with no change heard at the music's level; the
# encoder runs on the host (web builds too) and a fixed stream serial keeps builds identical.
find_program(REDRUN_OGGENC oggenc REQUIRED)
set(REDRUN_MUSIC_QUALITY 4)

# The outputs are the "Audio/..." paths listed in the catalogue, read from its source so that
# adding a sound there is enough; editing the catalogue re-runs CMake.
file(STRINGS ${SOUND_GEN_DIR}/catalogue.cpp _sound_lines REGEX "^ *{\"Audio/[A-Za-z0-9_]+\"")
set(_sound_files)
set(_music_files)
foreach(_line IN LISTS _sound_lines)
    string(REGEX MATCH "\"(Audio/[A-Za-z0-9_]+)\", *K::(Music|Effect)" _ "${_line}")
    if(NOT CMAKE_MATCH_1)
        message(FATAL_ERROR "no kind read from catalogue line: ${_line}")
    elseif(CMAKE_MATCH_2 STREQUAL "Music")
        set(_wav ${REDRUN_SOUND_SOURCES}/${CMAKE_MATCH_1}.wav)
        set(_ogg ${REDRUN_GENERATED_RESOURCES}/${CMAKE_MATCH_1}.ogg)
        list(APPEND _sound_files ${_wav})
        list(APPEND _music_files ${_ogg})
        # A build folder from before the music was encoded still holds its WAV, which the
        # game would find first.
        add_custom_command(
            OUTPUT ${_ogg}
            COMMAND ${CMAKE_COMMAND} -E rm -f ${REDRUN_GENERATED_RESOURCES}/${CMAKE_MATCH_1}.wav
            COMMAND ${REDRUN_OGGENC} --quiet --quality=${REDRUN_MUSIC_QUALITY} --serial=1
                    --output=${_ogg} ${_wav}
            DEPENDS ${_wav}
            VERBATIM)
    else()
        list(APPEND _sound_files ${REDRUN_GENERATED_RESOURCES}/${CMAKE_MATCH_1}.wav)
    endif()
endforeach()
if(NOT _sound_files)
    message(FATAL_ERROR "no sounds found in ${SOUND_GEN_DIR}/catalogue.cpp")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${SOUND_GEN_DIR}/catalogue.cpp)

# Leak checking is off for this one run: some containers forbid what LeakSanitizer needs, and a
# build step should not fail for that; the tests still check the same code with it on.
add_custom_command(
    OUTPUT ${_sound_files}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            ${_sound_gen_runner} $<TARGET_FILE:sound_gen> ${REDRUN_GENERATED_RESOURCES}
            ${REDRUN_SOUND_SOURCES}
    DEPENDS sound_gen
    COMMENT "Synthesising the game's sounds"
    VERBATIM)
add_custom_target(game_sounds ALL DEPENDS ${_sound_files} ${_music_files})
