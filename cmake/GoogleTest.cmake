# GoogleTest from Debian's source package, built with the same cross compiler as the project.
set(TARNWICK_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
if(NOT EXISTS ${TARNWICK_GTEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest sources not found in ${TARNWICK_GTEST_SOURCE}: run scripts/setup")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${TARNWICK_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/_deps/googletest EXCLUDE_FROM_ALL SYSTEM)
include(GoogleTest)

# tarnwick_add_test(NAME name SOURCES ... LIBRARIES ... LABELS unit|gui|e2e [SERIAL] [CASES]
#                   [LOCKS resource...])
# One test executable, and one test "name" that runs all its cases in one process, so that what a
# case leaves behind for the next (a freed object still listed somewhere, a window, a hook) shows.
# CASES makes each GoogleTest case a test of its own instead, one process each, discovered when the
# tests run (so that the build itself never starts Wine): for a program whose cases cannot share a
# process. Every test program runs under Wine's
# heap check (scripts/lib/wine-exec). SERIAL runs its cases with no other test beside them: for
# tests that watch the whole machine (every file change of the drive, whole registry hives), where
# the other tests' own work would be seen, or be disturbed. LOCKS names shared machine state that the cases
# change or read whole (for example "uninstall-entries": the system's list of installed
# programs); tests holding the same lock never run at the same time.
#
# "desktop-input" is the lock of tests that need the foreground or the pointer (real input, focus,
# what lies under a screen point).
#
# scripts/lib/run-tests offers a few private desktops, each a virtual display with a Wine prefix
# and home of its own, to CTest as the resource "desktops" (TARNWICK_DESKTOPS names their folder).
# When it does, each "desktop-input" test and each SERIAL test takes one of them instead of its
# locks and of running alone: a test alone on its desktop has the foreground, the pointer and the
# prefix's machine state (its drive, its registry hives, the installed programs, the script
# desktop, the one instance of the program) to itself, which is all that the end-to-end roads and
# the whole-drive watches need of being alone, and several such tests run at once, each on its
# own, beside the tests of the main prefix. Run by hand without run-tests, they keep their locks
# and SERIAL runs them alone on the machine.
# The lines of a CTest script that give tests (a list the script expands) their locks, or, when
# they need the foreground or the machine to themselves and run-tests offers private desktops
# (TARNWICK_DESKTOPS, seen when CTest reads the script), one of those instead.
function(_tarnwick_lock_lines tests locks run_serial out)
    set(lines "")
    if(locks)
        set(lines "set_tests_properties(${tests} PROPERTIES RESOURCE_LOCK \"${locks}\")\n")
    endif()
    if("desktop-input" IN_LIST locks OR run_serial)
        string(CONCAT lines
            "if(DEFINED ENV{TARNWICK_DESKTOPS})\n"
            "    set_tests_properties(${tests} PROPERTIES RUN_SERIAL FALSE RESOURCE_GROUPS desktops:1)\n"
            "else()\n"
            "    ${lines}"
            "endif()\n")
    endif()
    set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# Declares the test that runs every case of program in one process, with the locks, the private
# desktop or the machine to itself that its cases need (see tarnwick_add_test). It is declared by
# a script that CTest reads when it runs, so that it sees run-tests' environment; CTest reads a
# directory's scripts before the tests add_test declares there, so properties set from the script
# on a test of add_test's would find no test. (The emulator, wine-exec, starts the program, as
# CTest does for a target's test.)
function(_tarnwick_whole_test program labels run_serial locks)
    set(command "")
    foreach(part IN LISTS CMAKE_CROSSCOMPILING_EMULATOR)
        string(APPEND command " [==[${part}]==]")
    endforeach()
    # The largest programs run for many minutes on two busy cores.
    string(CONCAT body
        "add_test([==[${program}]==]${command} [==[$<TARGET_FILE:${program}>]==])\n"
        "set_tests_properties([==[${program}]==] PROPERTIES LABELS [==[${labels}]==] TIMEOUT 1500"
        " RUN_SERIAL ${run_serial} WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==])\n")
    _tarnwick_lock_lines("[==[${program}]==]" "${locks}" ${run_serial} lines)
    string(APPEND body "${lines}")
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${program}_whole.cmake)
    file(GENERATE OUTPUT ${script} CONTENT "${body}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

function(tarnwick_add_test)
    cmake_parse_arguments(T "SERIAL;CASES" "NAME" "SOURCES;LIBRARIES;LABELS;LOCKS" ${ARGN})
    if(NOT T_LABELS)
        set(T_LABELS unit)
    endif()
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE testsupport testsupport_heapcheck ${T_LIBRARIES} GTest::gtest_main
                                             GTest::gmock)
    # The test folder's own helpers; anything else comes through the libraries it links.
    tarnwick_stage_own_headers(${T_NAME} PRIVATE)
    # Tests only run in the 64-bit build; the 32-bit one just has to compile them.
    set(run_serial FALSE)
    if(T_SERIAL)
        set(run_serial TRUE)
    endif()
    if(CMAKE_CROSSCOMPILING_EMULATOR AND NOT T_CASES)
        # The program is one test: its cases run in one process, one after another. A Wine start
        # and a program's first window cost about a second of processor time (loading and
        # starting some thirty system libraries, the X connection, fonts and themes), more than
        # most cases themselves, and there are some two thousand cases: on two cores that was
        # most of the test run. One process also finds what a case leaves behind for the next (a
        # window, a hook, an object still listed somewhere), which one process per case hid. The
        # output names the case that failed; run one by hand with --gtest_filter.
        _tarnwick_whole_test(${T_NAME} "${T_LABELS}" ${run_serial} "${T_LOCKS}")
    elseif(CMAKE_CROSSCOMPILING_EMULATOR)
        gtest_discover_tests(${T_NAME}
            DISCOVERY_MODE PRE_TEST
            DISCOVERY_TIMEOUT 60
            PROPERTIES LABELS "${T_LABELS}" TIMEOUT 300 RUN_SERIAL ${run_serial})
        # The locks and desktops are set on the discovered cases by a script of their own that
        # CTest reads after the discovery's (and when it runs, so that it sees run-tests'
        # environment): passed through the discovery, a list of locks loses all but its first,
        # and a test holding two locks would run beside the holders of the second.
        _tarnwick_lock_lines("\${${T_NAME}_TESTS}" "${T_LOCKS}" ${run_serial} locks)
        if(NOT locks)
            return()
        endif()
        # (nothing to set the locks on until the cases are listed)
        set(locks_script ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_locks.cmake)
        file(GENERATE OUTPUT ${locks_script} CONTENT "if(DEFINED ${T_NAME}_TESTS)\n${locks}endif()\n")
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${locks_script})
    endif()
endfunction()

# tarnwick_add_classic_look_test(NAME name PROGRAMS target... [FILTER pattern] [LABELS ...]
#                                [TIMEOUT seconds] [DESKTOP])
# Runs the cases of the test programs that match FILTER (a GoogleTest filter, "*Classic*" unless
# given) once more with visual styles off, through tests/support/classic-look.sh: it switches the
# prefix's visual style off, starts each program with TARNWICK_CLASSIC_LOOK=1 (cases ask
# testsupport::ClassicLookRequested and skip in every other run) and puts the style back. It fails
# when a program fails, runs no matching case or skips one. The programs stay ordinary tests as
# well; this only adds the one test that runs them in the classic look.
#
# The switch holds for every program of the prefix while the run lasts, so the run is alone on the
# machine. With DESKTOP it takes one of run-tests' private desktops instead when there are any
# (see tarnwick_add_test): the desktop's prefix is then its own, its programs have the foreground
# and the pointer, and the other tests go on beside it. Run by hand, without desktops, it is alone.
function(tarnwick_add_classic_look_test)
    cmake_parse_arguments(C "DESKTOP" "NAME;FILTER;TIMEOUT" "PROGRAMS;LABELS" ${ARGN})
    if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
        return()
    endif()
    if(NOT C_FILTER)
        set(C_FILTER "*Classic*")
    endif()
    if(NOT C_LABELS)
        set(C_LABELS gui)
    endif()
    if(NOT C_TIMEOUT)
        set(C_TIMEOUT 600)
    endif()
    set(command bash ${CMAKE_SOURCE_DIR}/tests/support/classic-look.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
        ${C_FILTER})
    # The programs' ordinary runs leave those cases out (GoogleTest reads GTEST_FILTER when no
    # --gtest_filter is given; classic-look.sh gives one): there they could only skip, and a run's
    # skipped cases are to name what the machine lacks, not what another test covers. The ordinary
    # tests are declared by scripts CTest reads (tarnwick_add_test), so this one is read after them.
    set(exclusions "")
    foreach(program IN LISTS C_PROGRAMS)
        list(APPEND command $<TARGET_FILE:${program}>)
        string(APPEND exclusions
            "set_tests_properties([==[${program}]==] PROPERTIES ENVIRONMENT [==[GTEST_FILTER=-${C_FILTER}]==])\n")
    endforeach()
    file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${C_NAME}_exclusions.cmake CONTENT "${exclusions}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/${C_NAME}_exclusions.cmake)
    if(NOT C_DESKTOP)
        add_test(NAME ${C_NAME} COMMAND ${command})
        set_tests_properties(${C_NAME} PROPERTIES LABELS "${C_LABELS}" RUN_SERIAL TRUE TIMEOUT ${C_TIMEOUT})
        return()
    endif()
    # Whether there are desktops is known only when CTest runs (run-tests exports TARNWICK_DESKTOPS),
    # so the test is declared by a script that CTest reads then.
    set(arguments)
    foreach(argument IN LISTS command)
        string(APPEND arguments " [==[${argument}]==]")
    endforeach()
    set(properties "LABELS [==[${C_LABELS}]==] TIMEOUT ${C_TIMEOUT}")
    string(CONCAT body
        "add_test([==[${C_NAME}]==]${arguments})\n"
        "if(DEFINED ENV{TARNWICK_DESKTOPS})\n"
        "    set_tests_properties([==[${C_NAME}]==] PROPERTIES ${properties} RESOURCE_GROUPS desktops:1)\n"
        "else()\n"
        "    set_tests_properties([==[${C_NAME}]==] PROPERTIES ${properties} RUN_SERIAL TRUE)\n"
        "endif()\n")
    file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${C_NAME}_include.cmake CONTENT "${body}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/${C_NAME}_include.cmake)
endfunction()
