# Compile flags of the test code, and precompiled headers shared between targets.
#
# Most of a source's compile time here goes into parsing the same system headers again:
# windows.h and its family, the standard containers and algorithms (C++20's <algorithm> brings
# the ranges library), and in tests GoogleTest and GoogleMock. Each set is compiled once per flag
# set and reused by every target of that set: one header for the shipped code and the benchmarks,
# one for the test programs. Only system and standard headers go in: a project header stays
# reachable only through a target one links (cmake/Layers.cmake), and a source still has to
# include what it uses from the project.
#
# GCC uses a precompiled header only when the compiling source has the same macros, debug level
# and code-generation flags; CMake compiles with -Winvalid-pch, so with -Werror a target whose flags
# drift from its set's stops the build instead of quietly parsing everything again.

# Test code is compiled for quick builds rather than speed: -Og keeps what -O2 would catch as
# warnings about uninitialised use. It has no debug information: line tables cost a quarter of
# each test program's compile (29.1 s of processor time against 21.8 s for one), and the test
# programs' compiles are most of a clean build; a backtrace still names a test's functions (the
# symbol table), and the shipped code the tests link keeps the build type's flags, lines included.
set(TARNWICK_TEST_COMPILE_OPTIONS -Og -g0)

option(TARNWICK_PRECOMPILED_HEADERS "Compile the shared system headers once per flag set" ON)

set(TARNWICK_PCH_SYSTEM_HEADERS
    <windows.h> <commctrl.h>
    <algorithm> <atomic> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <cwchar> <cwctype>
    <functional> <iterator> <map> <memory> <mutex> <new> <set> <string> <string_view>
    <type_traits> <unordered_map> <utility> <vector>)
set(TARNWICK_PCH_TEST_HEADERS ${TARNWICK_PCH_SYSTEM_HEADERS}
    <gtest/gtest.h> <gmock/gmock.h> <optional> <thread>)

# Every target defined in folder and below it.
function(_tarnwick_targets_below folder out)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    foreach(subfolder ${subfolders})
        _tarnwick_targets_below(${subfolder} below)
        list(APPEND targets ${below})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Whether target compiles C++ sources of this source tree.
function(_tarnwick_has_own_cxx target out)
    set(result FALSE)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
        get_target_property(sources ${target} SOURCES)
        get_target_property(folder ${target} SOURCE_DIR)
        foreach(source ${sources})
            if(source MATCHES "\\.cpp$" AND NOT source MATCHES "^\\$<")
                if(NOT IS_ABSOLUTE ${source})
                    set(source ${folder}/${source})
                endif()
                string(FIND ${source} "${CMAKE_SOURCE_DIR}/" at)
                if(at EQUAL 0)
                    set(result TRUE)
                    break()
                endif()
            endif()
        endforeach()
    endif()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# A target that only owns one flag set's precompiled header, for the others to reuse.
# The targets of this tree that compile C++ of their own, the precompiled-header owners left out.
function(_tarnwick_own_cxx_targets out)
    _tarnwick_targets_below(${CMAKE_SOURCE_DIR} targets)
    set(result "")
    foreach(target ${targets})
        if(target MATCHES "^tarnwick_pch_")
            continue()
        endif()
        _tarnwick_has_own_cxx(${target} own)
        if(own)
            list(APPEND result ${target})
        endif()
    endforeach()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

function(_tarnwick_pch_owner name)
    cmake_parse_arguments(P "" "" "HEADERS;OPTIONS;LIBRARIES" ${ARGN})
    set(source ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// Owns the precompiled header of its flag set.\n")
    add_library(${name} OBJECT ${source})
    target_precompile_headers(${name} PRIVATE ${P_HEADERS})
    if(P_OPTIONS)
        target_compile_options(${name} PRIVATE ${P_OPTIONS})
    endif()
    if(P_LIBRARIES)
        target_link_libraries(${name} PRIVATE ${P_LIBRARIES})
    endif()
endfunction()

# Gives every target of this tree that compiles C++ its flag set: test code (the targets defined
# under tests/) gets the test options, and, when it links GoogleTest, the test header; everything
# else the shipped code's header. Called once, after every folder is added.
function(tarnwick_use_precompiled_headers)
    if(TARNWICK_PRECOMPILED_HEADERS)
        _tarnwick_pch_owner(tarnwick_pch_shipped HEADERS ${TARNWICK_PCH_SYSTEM_HEADERS})
    endif()
    if(TARNWICK_PRECOMPILED_HEADERS AND TARGET GTest::gtest)
        _tarnwick_pch_owner(tarnwick_pch_tests HEADERS ${TARNWICK_PCH_TEST_HEADERS}
            OPTIONS ${TARNWICK_TEST_COMPILE_OPTIONS} LIBRARIES GTest::gtest GTest::gmock)
    endif()

    _tarnwick_own_cxx_targets(targets)
    foreach(target ${targets})
        get_target_property(folder ${target} SOURCE_DIR)
        string(FIND "${folder}/" "${CMAKE_SOURCE_DIR}/tests/" in_tests)
        if(in_tests EQUAL 0)
            target_compile_options(${target} PRIVATE ${TARNWICK_TEST_COMPILE_OPTIONS})
            tarnwick_link_closure(${target} closure)
            if(TARGET tarnwick_pch_tests AND "gtest" IN_LIST closure)
                target_precompile_headers(${target} REUSE_FROM tarnwick_pch_tests)
            endif()
        elseif(TARGET tarnwick_pch_shipped)
            target_precompile_headers(${target} REUSE_FROM tarnwick_pch_shipped)
        endif()
    endforeach()
endfunction()
