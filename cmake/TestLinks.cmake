# Test programs and benchmarks are linked by LLVM's linker when the machine has it.
#
# Each test program links the toolkit, the engine and the framework statically, and there are some
# two hundred of them: GNU ld took 3.2 s of processor time for one (app_panel_tests) where ld.lld
# took 0.6 s, so on a machine of two cores the links alone were minutes of every clean build. What
# ships (the program, velt.bin, schema.bin and the 32-bit build) keeps GNU ld, the linker it has
# always been released with, and so do the fixtures that are built for another architecture.
#
# Debian's mingw-w64 compilers are configured with GNU ld's path built in, so -fuse-ld=lld is
# ignored. The driver looks for collect2 in every -B folder before its own, though: the folder made
# here holds a collect2 that hands GNU ld's command line to ld.lld (which reads it in its MinGW
# mode, "-m i386pep"), less the LTO plugin options this build does not use.

find_program(TARNWICK_LD_LLD NAMES ld.lld ld.lld-14 DOC "LLVM's linker, for the test programs")
option(TARNWICK_LLD_TEST_LINKS "Link test programs and benchmarks with ld.lld" ON)

function(_tarnwick_lld_driver out)
    set(folder ${CMAKE_BINARY_DIR}/lld-driver)
    # The images get GNU ld's defaults where ld.lld's differ, so that a test program runs as the
    # shipped program does: a stack of 2 MB (ld.lld reserves 1 MB, on which the tests that walk the
    # deepest paths a package may hold overflowed), the same OS and subsystem versions, and no
    # terminal-server flag. Options of the link itself come later and win.
    set(defaults "--stack 0x200000 --major-os-version 4 --minor-os-version 0"
        " --major-subsystem-version 5 --minor-subsystem-version 2 --disable-tsaware")
    string(CONCAT defaults ${defaults})
    file(WRITE ${folder}/collect2.in
        "#!/bin/sh\n"
        "# Made by cmake/TestLinks.cmake: passes a link of the compiler driver to ld.lld.\n"
        "skip=\n"
        "for a in \"$@\"; do\n"
        "    shift\n"
        "    if [ -n \"$skip\" ]; then skip=; continue; fi\n"
        "    case \"$a\" in\n"
        "    -plugin) skip=1 ;;\n"
        "    -plugin-opt=*) ;;\n"
        "    *) set -- \"$@\" \"$a\" ;;\n"
        "    esac\n"
        "done\n"
        "exec '${TARNWICK_LD_LLD}' ${defaults} \"$@\"\n")
    file(COPY_FILE ${folder}/collect2.in ${folder}/collect2 ONLY_IF_DIFFERENT)
    file(CHMOD ${folder}/collect2 PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
        GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(${out} ${folder} PARENT_SCOPE)
endfunction()

# Called once, after every folder is added.
function(tarnwick_use_fast_test_links)
    if(NOT TARNWICK_LLD_TEST_LINKS OR NOT TARNWICK_LD_LLD OR NOT BUILD_TESTING)
        return()
    endif()
    _tarnwick_lld_driver(driver)
    _tarnwick_own_cxx_targets(targets)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
            continue()
        endif()
        get_target_property(folder ${target} SOURCE_DIR)
        string(FIND "${folder}/" "${CMAKE_SOURCE_DIR}/tests/" in_tests)
        string(FIND "${folder}/" "${CMAKE_SOURCE_DIR}/bench/" in_bench)
        if(in_tests EQUAL 0 OR in_bench EQUAL 0)
            target_link_options(${target} PRIVATE -B${driver}/)
        endif()
    endforeach()
endfunction()
