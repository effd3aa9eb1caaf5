# Writes the ctest entries of one gtest program, run after each build of it (see
# redrun_test_groups in tests/CMakeLists.txt). Starting the sanitized program once per test costs
# more than most tests take, so the tests of a suite share one process, an entry named
# "<program>/<Suite>.*" that runs --gtest_filter=<Suite>.*; gtest's own lines (in ctest's log,
# and on the terminal when the entry fails) name each test and its verdict. Tests of the files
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

set(script "")
macro(entry test_name filter cost)
    string(APPEND script "add_test([==[${test_name}]==] [==[${PROGRAM}]==] "
        "[==[--gtest_filter=${filter}]==])\n"
        "set_tests_properties([==[${test_name}]==] PROPERTIES "
        "WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==] COST ${cost})\n")
endmacro()

string(JSON suites GET "${json}" testsuites)
string(JSON suite_count LENGTH "${suites}")
set(alone_folder "${SOURCE_DIR}/${ALONE}")
foreach(s RANGE 1 ${suite_count})
    if(suite_count EQUAL 0)
        break()
    endif()
    math(EXPR s "${s} - 1")
    string(JSON suite GET "${suites}" ${s} name)
    string(JSON tests GET "${suites}" ${s} testsuite)
    string(JSON test_count LENGTH "${tests}")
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
    if(grouped EQUAL test_count)
        entry("${name}/${suite}.*" "${suite}.*" ${grouped})
    elseif(grouped GREATER 0)
        string(SUBSTRING "${apart}" 1 -1 apart)
        entry("${name}/${suite}.*" "${suite}.*-${apart}" ${grouped})
    endif()
endforeach()
file(WRITE ${OUTPUT} "${script}")
