# Sourced by the scripts: gives Wine a prefix and home of its own under one folder, prepared the
# way the programs and tests expect (fonts present, no Mono or Gecko prompts, quiet).

# tarnwick_wine_env FOLDER: exports the environment and creates the prefix when it is missing.
tarnwick_wine_env() {
    local root=$1
    mkdir -p "$root/home"
    export WINEPREFIX="$root/prefix"
    export HOME="$root/home"
    export WINEARCH=win64
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml="
    if [ ! -f "$WINEPREFIX/system.reg" ] || [ ! -f "$root/.ready" ]; then
        tarnwick_wine_prepare "$root"
    fi
}

# A new prefix has an empty Fonts folder: without fonts, text measures as nothing and windows
# draw blank. Wine's own fonts supply Tahoma and Marlett; Arial maps to DejaVu Sans.
# Without a window manager Wine's managed X11 windows freeze their thread for two seconds each
# time one is hidden or closed; unmanaged windows do not (Wine then draws the frames itself).
tarnwick_wine_prepare() {
    local root=$1
    rm -f "$root/.ready"
    wineboot -i >/dev/null 2>&1
    mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
    cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /t REG_SZ /d 'DejaVu Sans' /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
    # A crashed program would otherwise wait behind Wine's crash dialog until CTest's time-out ends
    # it, its output lost; without the dialog the debugger writes the backtrace to the test's
    # error output and the program ends at once.
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    wineserver -w
    touch "$root/.ready"
}

# A persistent server keeps each later wine start at well under a second; without it a cold start
# with stderr on a pipe (as under CTest) lingers for seconds.
tarnwick_wine_start_server() {
    wineserver -p
    wine cmd /c exit >/dev/null 2>&1 || true
}

# tarnwick_wine_hold_desktop FOLDER: keeps a process on the prefix's desktop until the server
# stops. Without one, Wine closes the desktop a second after its last program ends and its
# explorer.exe quits; a program starting just then gets the closing desktop, waits ten seconds for
# an explorer that never answers, and its first window fails (a frame's creation answered FALSE
# under heavy load). Held, the desktop and its explorer live for the whole run, so no program ever
# starts beside a closing one. cmd waits on its own FIFO, opened for reading and writing so that
# neither end ever closes; the server's end (tarnwick_wine_stop_server) ends it.
tarnwick_wine_hold_desktop() {
    local fifo=$1/desktop-hold
    rm -f "$fifo"
    mkfifo "$fifo" || return 1
    wine cmd /c pause <>"$fifo" >/dev/null 2>&1 &
}

tarnwick_wine_stop_server() {
    wineserver -k >/dev/null 2>&1 || true
}

# tarnwick_wine_desktop: when CTest gave the test one of run-tests' private desktops (the
# "desktops" resource, see cmake/GoogleTest.cmake), points DISPLAY, WINEPREFIX and HOME at that
# desktop's display, prefix and home. CTest names the desktop as CTEST_RESOURCE_GROUP_0_DESKTOPS,
# e.g. "id:2,slots:1"; run-tests made it under TARNWICK_DESKTOPS/2.
tarnwick_wine_desktop() {
    local group=${CTEST_RESOURCE_GROUP_0_DESKTOPS:-}
    [ -n "$group" ] && [ -n "${TARNWICK_DESKTOPS:-}" ] || return 0
    local id=${group#id:}
    id=${id%%,*}
    local root=$TARNWICK_DESKTOPS/$id
    if [ ! -s "$root/display" ]; then
        echo "wine-env: desktop $id has no display in $root" >&2
        return 1
    fi
    export DISPLAY
    DISPLAY=$(head -n 1 "$root/display")
    export WINEPREFIX=$root/prefix HOME=$root/home
}

# tarnwick_wine_mend_classic_look: puts the prefix's visual style back when a classic-look run
# (tests/support/classic-look.sh) switched it off and was ended before it could (CTest ends a
# test that ran out of time with SIGKILL, which runs no trap): its file beside the prefix names
# the run's process and the value to restore ("-" for none). While that process lives the switch
# is meant; a test run by the script itself passes here. One file test when there is nothing.
tarnwick_wine_mend_classic_look() {
    local pending=$WINEPREFIX/classic-look.pending pid old
    [ -e "$pending" ] || return 0
    read -r pid old <"$pending"
    [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && return 0
    local key='HKCU\Software\Microsoft\Windows\CurrentVersion\ThemeManager'
    if [ "${old:--}" = - ]; then
        wine reg delete "$key" /v ThemeActive /f >/dev/null 2>&1
    else
        wine reg add "$key" /v ThemeActive /t REG_SZ /d "$old" /f >/dev/null 2>&1
    fi || return 0
    rm -f "$pending"
    echo "wine-env: a classic-look run ended before it put the visual style back; ThemeActive is \"$old\" again" >&2
}
