# cmake -D TEST_INCLUDE=FILE -P discover-tests.cmake: runs the test discovery of one test program
# the way CTest does when it reads the program's include file (gtest_discover_tests with
# DISCOVERY_MODE PRE_TEST), writing the program's test list when it is missing or older than the
# program, and nothing else. run-tests runs it for every program at once before CTest starts:
# CTest itself reads the include files one after another, one Wine start each, and then finds
# every list newer than its program and reuses it.
#
# The include file is CMake's own, so the decision to discover and the list written are exactly
# those CTest would make. It also declares the tests from the list, which a script cannot do:
# those commands do nothing here.
if(NOT TEST_INCLUDE)
    message(FATAL_ERROR "discover-tests: no TEST_INCLUDE given")
endif()
function(add_test)
endfunction()
function(set_tests_properties)
endfunction()
# GoogleTest's discovery script runs a discovery of its own from -D variables when it is included
# in script mode; here it must only define its function.
unset(CMAKE_SCRIPT_MODE_FILE)
include("${TEST_INCLUDE}")
