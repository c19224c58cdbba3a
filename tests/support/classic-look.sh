#!/usr/bin/env bash
# classic-look.sh WINE_EXEC FILTER PROGRAM...: runs the cases of each test program that match the
# GoogleTest filter with the visual style switched off (tarnwick_add_classic_look_test declares
# such runs). ThemeActive="0" is written to the prefix's registry before the programs start (a
# process reads it when it starts, and so do the programs it starts), the programs run with
# TARNWICK_CLASSIC_LOOK=1 so their classic cases do not skip, and the value is put back as it was
# afterwards, also when a program fails or the run is interrupted. The switch holds for every
# program of the prefix meanwhile: CTest runs this alone, or on a private desktop of its own.
set -u
wine_exec=$1
filter=$2
shift 2
. "$(dirname "$wine_exec")/wine-env.sh"
# The prefix the programs will run in, found as wine-exec finds it: the private desktop's when
# CTest gave this run one (a switch written anywhere else would never reach the programs), else
# the test run's, else the one wine-exec itself would use.
tarnwick_wine_desktop || exit 1
if [ -z "${WINEPREFIX:-}" ]; then
    tarnwick_wine_env "$(dirname "$wine_exec")/../../build/wine"
fi
key='HKCU\Software\Microsoft\Windows\CurrentVersion\ThemeManager'

# Runs a reg command in the prefix. Under the full parallel test load a wine start now and then
# ends at once before the program ran (see wine-exec): a failed command is made once more, and
# the retry is reported.
reg_command() {
    wine reg "$@" >/dev/null 2>&1 && return 0
    echo "classic-look: wine reg $1 failed; trying it once more" >&2
    wine reg "$@" >/dev/null 2>&1
}

# The value as it is now, or nothing when it is not set.
old=$(wine reg query "$key" /v ThemeActive 2>/dev/null | tr -d '\r' | awk '$1 == "ThemeActive" { print $3 }')
restore() {
    if [ -n "$old" ]; then
        reg_command add "$key" /v ThemeActive /t REG_SZ /d "$old" /f
    else
        reg_command delete "$key" /v ThemeActive /f
    fi
}
trap restore EXIT
# (bash runs no EXIT trap when a signal ends it: an interrupted run would leave the prefix classic)
trap 'exit 130' INT
trap 'exit 143' TERM
if ! reg_command add "$key" /v ThemeActive /t REG_SZ /d 0 /f; then
    echo "classic-look: could not set ThemeActive" >&2
    exit 1
fi
echo "classic-look: visual styles off in $WINEPREFIX (display ${DISPLAY:-none})"

passed=0
failed=0
for program in "$@"; do
    log=$(mktemp)
    TARNWICK_CLASSIC_LOOK=1 "$wine_exec" "$program" --gtest_filter="$filter" >"$log" 2>&1
    status=$?
    cat "$log"
    ran=$(sed -n 's/^\[==========\] \([0-9]*\) tests\? from .* ran\..*/\1/p' "$log" | tr -d '\r' | tail -n 1)
    skipped=$(grep -c '^\[  SKIPPED \]' "$log")
    rm -f "$log"
    name=$(basename "$program")
    if [ "$status" -ne 0 ]; then
        echo "classic-look: $name failed (exit $status)"
        failed=$((failed + 1))
    elif [ -z "$ran" ] || [ "$ran" -eq 0 ]; then
        echo "classic-look: $name ran no case matching $filter"
        failed=$((failed + 1))
    elif [ "$skipped" -ne 0 ]; then
        echo "classic-look: $name skipped classic cases: the switch did not reach them"
        failed=$((failed + 1))
    else
        echo "classic-look: $name passed $ran classic cases"
        passed=$((passed + 1))
    fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
