# Unity builds: a target's sources compiled a batch at a time, each batch one translation unit.
#
# A source of this tree is small next to what it includes: windows.h and its family, the standard
# library, the framework's and the toolkit's headers, and in tests GoogleTest and GoogleMock. A
# batch parses those once for all its sources instead of once per source, and a test program is
# compiled as one unit, so its link reads one object instead of several.
#
# The sources of a batch share one scope, so two of them may not define the same name at file
# level, even inside an anonymous namespace or as static; nor may one leave a macro or a
# `using namespace` behind that changes how a later one compiles. Not every meeting fails to
# compile: a file-local class of one source hides, in the sources after it, a class of the same
# name that a using-directive brings in, and an overload of one source can win a call of another.
# Give file-local names a prefix of the file's subject, and helpers that several sources define
# alike one home in a shared header. A source that cannot share a batch is excluded beside its
# target's definition with
#     set_source_files_properties(File.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# and a comment saying why.

option(TARNWICK_UNITY_BUILD "Compile each target's sources in batches of one translation unit" OFF)
# Sources per batch of a library. Larger batches parse the shared headers fewer times, but the
# batches of one library are its only parallel work and a change recompiles the whole batch. Test
# programs are one batch each (a program has at most a few dozen sources, and there are about a
# hundred programs to keep the cores busy).
set(TARNWICK_UNITY_LIBRARY_BATCH 8 CACHE STRING "Sources per unity batch of a library")

# Turns unity builds on for every target of this tree that compiles C++ (third-party targets keep
# their own way of building). Called once, after every folder is added.
function(tarnwick_use_unity_builds)
    if(NOT TARNWICK_UNITY_BUILD)
        return()
    endif()
    _tarnwick_own_cxx_targets(targets)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        set(batch ${TARNWICK_UNITY_LIBRARY_BATCH})
        if(type STREQUAL "EXECUTABLE")
            # 0: every source of the program in one batch
            set(batch 0)
        endif()
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
        # GCC takes a source that a batch includes for a header, and a header's class with a base
        # from an anonymous namespace (every TEST_F of a fixture kept file-local) would break the
        # one-definition rule in the next unit including it. A batch's sources are included by
        # that batch alone, so the warning only ever misfires here.
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endforeach()
endfunction()
