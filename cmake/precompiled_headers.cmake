# The test and fuzz builds precompile, once per target, the standard library's and the
# third-party headers that nearly every unit includes: parsing them was over half of a unity
# unit's front end (nlohmann's JSON alone two seconds of a sanitized unit). Only headers that
# change with the system, never the project's own, so that the layers' include rules and the
# rebuilds after an edit stay what they are. A unit built with options of its own (the files
# optimised in a Debug build, the Vorbis decoder without sanitizers) cannot read a header
# precompiled under the target's options, so it parses its headers itself.
option(REDRUN_PCH "Precompile the standard and third-party headers of each target" OFF)

set(REDRUN_PCH_HEADERS
    <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring>
    <filesystem> <fstream> <functional> <map> <memory> <mutex> <optional> <set> <sstream>
    <string> <string_view> <thread> <unordered_map> <utility> <variant> <vector>
    <nlohmann/json.hpp>)
set(REDRUN_PCH_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h>)
# A target's precompiled header costs about what it spares two units, so the small targets (a
# tool, a benchmark, a test program of a few files) go without.
set(REDRUN_PCH_LEAST_SOURCES 12)

# Every C++ library and program under `folder` (and its subfolders).
function(_redrun_targets_under folder out)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subfolders)
        _redrun_targets_under(${sub} more)
        list(APPEND targets ${more})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(redrun_precompile_headers)
    if(NOT REDRUN_PCH)
        return()
    endif()
    _redrun_targets_under(${REDRUN_SOURCE_DIR} targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
            continue()
        endif()
        get_target_property(sources ${target} SOURCES)
        list(FILTER sources INCLUDE REGEX "\\.cpp$")
        list(LENGTH sources count)
        if(count LESS REDRUN_PCH_LEAST_SOURCES)
            continue()
        endif()
        get_target_property(folder ${target} SOURCE_DIR)
        foreach(source IN LISTS sources)
            cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder})
            get_source_file_property(options ${source} TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
            if(options)
                set_source_files_properties(${source} TARGET_DIRECTORY ${target}
                    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
            endif()
        endforeach()
        set(headers ${REDRUN_PCH_HEADERS})
        get_target_property(links ${target} LINK_LIBRARIES)
        if(links MATCHES "GTest::|redrun_test_main")
            list(APPEND headers ${REDRUN_PCH_TEST_HEADERS})
        endif()
        target_precompile_headers(${target} PRIVATE ${headers})
    endforeach()
endfunction()
