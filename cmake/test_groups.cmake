# Writes the ctest entries of one gtest program, run after each build of it (see
# redrun_test_groups in tests/CMakeLists.txt). Starting the sanitized program once per test costs
# more than most tests take, so the tests of a file share one process, an entry named
# "<program>/<file>" (its path under tests/, e.g. "engine_tests/scene/hook_order_test") that runs
# --gtest_filter=<Suite>.*:<Suite2>.* for the suites it defines; gtest's own lines (in ctest's
# log, and on the terminal when the entry fails) name each test and its verdict. Tests of the files
# under ALONE (whole-world runs, each seconds long) keep an entry each,
# "<program>/<Suite>.<Test>", and cost more, so ctest starts them first and a short entry, not
# a long one, is the last to finish.
#
#   cmake -D PROGRAM=... -D OUTPUT=... -D WORKING_DIRECTORY=... -D SOURCE_DIR=...
#         [-D ALONE=folder/] [-D ALONE_COST=n] -P test_groups.cmake
#
# ALONE is a folder of the source tree ("tests/scenarios/"); its tests run alone.
cmake_minimum_required(VERSION 3.25)

get_filename_component(name ${PROGRAM} NAME)
set(listing ${OUTPUT}.json)
execute_process(COMMAND ${PROGRAM} --gtest_list_tests --gtest_output=json:${listing}
    WORKING_DIRECTORY ${WORKING_DIRECTORY} TIMEOUT 60
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT EXISTS ${listing})
    message(FATAL_ERROR "${name} could not list its tests (${result}):\n${output}")
endif()
file(READ ${listing} json)
file(REMOVE ${listing})
if(NOT DEFINED ALONE_COST)
    set(ALONE_COST 1000)
endif()

# The longer entries' seconds as last measured (tests/entry_seconds.txt): a fresh build has no
# record of earlier runs, and an entry of two long tests would otherwise start among the last
# and finish alone. Listed entries go first, longest first; ctest's own record of past runs
# (Testing/Temporary/CTestCostData.txt) takes over once there is one.
set(measured "")
if(EXISTS "${SOURCE_DIR}/tests/entry_seconds.txt")
    file(STRINGS "${SOURCE_DIR}/tests/entry_seconds.txt" measured REGEX "^[^#]")
endif()
foreach(line IN LISTS measured)
    if(line MATCHES "^([^ ]+) +([0-9]+)\\.([0-9])$")
        set(seconds_of_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}${CMAKE_MATCH_3}")  # tenths
    endif()
endforeach()

set(script "")
macro(entry test_name filter cost)
    set(entry_cost ${cost})
    if(DEFINED "seconds_of_${test_name}")
        math(EXPR entry_cost "10000 + ${seconds_of_${test_name}}")
    endif()
    string(APPEND script "add_test([==[${test_name}]==] [==[${PROGRAM}]==] "
        "[==[--gtest_filter=${filter}]==])\n"
        "set_tests_properties([==[${test_name}]==] PROPERTIES "
        "WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==] COST ${entry_cost})\n")
endmacro()

string(JSON suites GET "${json}" testsuites)
string(JSON suite_count LENGTH "${suites}")
set(alone_folder "${SOURCE_DIR}/${ALONE}")
# Entries by the file of each suite's first test, in the order the program lists them.
set(files "")
foreach(s RANGE 1 ${suite_count})
    if(suite_count EQUAL 0)
        break()
    endif()
    math(EXPR s "${s} - 1")
    string(JSON suite GET "${suites}" ${s} name)
    string(JSON tests GET "${suites}" ${s} testsuite)
    string(JSON test_count LENGTH "${tests}")
    string(JSON suite_file GET "${tests}" 0 file)
    set(grouped ${test_count})
    set(apart "")
    foreach(t RANGE 1 ${test_count})
        math(EXPR t "${t} - 1")
        string(JSON test GET "${tests}" ${t} name)
        string(JSON file GET "${tests}" ${t} file)
        string(FIND "${file}" "${alone_folder}" at)
        if(DEFINED ALONE AND at EQUAL 0)
            entry("${name}/${suite}.${test}" "${suite}.${test}" ${ALONE_COST})
            math(EXPR grouped "${grouped} - 1")
            string(APPEND apart ":${suite}.${test}")
        endif()
    endforeach()
    if(grouped GREATER 0)
        string(MD5 key "${suite_file}")
        if(NOT DEFINED file_${key})
            list(APPEND files ${key})
            set(file_${key} "${suite_file}")
            set(suites_${key} "")
            set(apart_${key} "")
            set(cost_${key} 0)
        endif()
        string(APPEND suites_${key} ":${suite}.*")
        string(APPEND apart_${key} "${apart}")
        math(EXPR cost_${key} "${cost_${key}} + ${grouped}")
    endif()
endforeach()
foreach(key IN LISTS files)
    # "engine_tests/scene/hook_order_test": the test file, under the tests' folder.
    cmake_path(RELATIVE_PATH file_${key} BASE_DIRECTORY "${SOURCE_DIR}/tests" OUTPUT_VARIABLE shown)
    cmake_path(REMOVE_EXTENSION shown)
    string(REGEX REPLACE "^(engine|game|server|app|tools)/" "" shown "${shown}")
    string(SUBSTRING "${suites_${key}}" 1 -1 filter)
    if(NOT apart_${key} STREQUAL "")
        string(SUBSTRING "${apart_${key}}" 1 -1 apart)
        string(APPEND filter "-${apart}")
    endif()
    entry("${name}/${shown}" "${filter}" ${cost_${key}})
endforeach()
file(WRITE ${OUTPUT} "${script}")
