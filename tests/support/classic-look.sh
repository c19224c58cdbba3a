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

# The key's values as they are now, or nothing when the query failed. The key is always there
# (wineboot writes ThemeActive="1" beside the style's names), so a listing without the key's own
# line is a lost start, never an absent value: under load a wine start now and then ends at once
# with no output (see wine-exec), and that empty answer taken as "no value" made the restore
# delete ThemeActive, which leaves the prefix classic for every later test.
read_key() {
    local listing attempt
    for attempt in 1 2 3; do
        listing=$(wine reg query "$key" 2>/dev/null | tr -d '\r')
        case "$listing" in
        *"\ThemeManager"*)
            printf '%s\n' "$listing"
            return 0
            ;;
        esac
        echo "classic-look: wine reg query listed nothing; trying it once more" >&2
    done
    return 1
}
# ThemeActive in a listing, or nothing when the key has no such value.
theme_active() { awk '$1 == "ThemeActive" { print $3 }'; }

if ! listing=$(read_key); then
    echo "classic-look: could not read $key in $WINEPREFIX; the style is left as it is" >&2
    exit 1
fi
old=$(printf '%s\n' "$listing" | theme_active)
# Puts the value back and reads it again until it is what it was: a restore lost in silence
# would leave the prefix classic as surely as a wrong one.
restore() {
    local attempt now
    for attempt in 1 2 3; do
        if [ -n "$old" ]; then
            wine reg add "$key" /v ThemeActive /t REG_SZ /d "$old" /f >/dev/null 2>&1
        else
            wine reg delete "$key" /v ThemeActive /f >/dev/null 2>&1
        fi
        if listing=$(read_key); then
            now=$(printf '%s\n' "$listing" | theme_active)
            if [ "$now" = "$old" ]; then
                rm -f "$pending"
                return 0
            fi
        fi
        echo "classic-look: ThemeActive is not back to \"$old\" yet; writing it once more" >&2
    done
    echo "classic-look: could not put ThemeActive back to \"$old\" in $WINEPREFIX" >&2
    exit 1
}
# What to put back when this run is ended by a signal that runs no trap (CTest ends a test that
# ran out of time with SIGKILL): scripts/lib/wine-exec finds the file before its next program
# in this prefix and puts the value back (tarnwick_wine_mend_classic_look).
pending=$WINEPREFIX/classic-look.pending
printf '%s %s\n' "$$" "${old:--}" >"$pending"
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
