#!/usr/bin/env bash
# Smoke test of the real program: copies the nivra executable into a fresh
# folder, starts it in its own Xvfb server and checks that
#   - its window maps at the full size of the screen, without decorations
#     (there is no window manager, so the Motif hints must ask for none),
#   - a key typed with xdotool reaches the text area (what the text area shows
#     changes, while it stays still when nothing is typed),
#   - it ends on SIGTERM within a few seconds.
# Every wait is bounded. Exits 77 (skipped) when Xvfb, xdotool or xprop is
# missing.
#
# Usage: smoke.sh NIVRA_EXECUTABLE SCREEN_PROBE
#
# The steps are small functions (start_x, start_nivra, press_key, type_text,
# wait_for_exit, ...) so that more steps can be added to main below.
set -u

readonly SKIP=77
readonly SCREEN_W=1200 SCREEN_H=750
# Pixels that must change in the text area's first lines when text is typed;
# the blinking insertion point alone changes a few dozen.
readonly CHANGED_PIXELS=150

nivra_source=${1:?usage: smoke.sh NIVRA_EXECUTABLE SCREEN_PROBE}
probe=${2:?usage: smoke.sh NIVRA_EXECUTABLE SCREEN_PROBE}
work=""
xvfb_pid=""
nivra_pid=""
window=""

log() { echo "smoke: $*"; }
skip() {
    echo "smoke: skipped: $*"
    exit "$SKIP"
}
fail() {
    echo "smoke: FAILED: $*" >&2
    [ -n "$work" ] && [ -s "$work/nivra.log" ] && sed 's/^/nivra: /' "$work/nivra.log" >&2
    exit 1
}

# wait_until SECONDS COMMAND...: runs the command every 0.1 s until it
# succeeds; fails when the time is up.
wait_until() {
    local deadline=$(($(date +%s%N) + $1 * 1000000000))
    shift
    until "$@"; do
        (($(date +%s%N) < deadline)) || return 1
        sleep 0.1
    done
}

# alive PID: the process exists and is not a zombie.
alive() {
    local state
    state=$(sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1)
    [ -n "$state" ] && [ "$state" != Z ]
}

# stop PID: SIGTERM, then SIGKILL after two seconds.
stop() {
    [ -n "$1" ] || return 0
    kill -TERM "$1" 2>/dev/null
    wait_until 2 eval "! alive $1" || kill -KILL "$1" 2>/dev/null
    wait "$1" 2>/dev/null
}

cleanup() {
    stop "$nivra_pid"
    stop "$xvfb_pid"
    [ -n "$work" ] && rm -rf "$work"
}

check_tools() {
    local tool
    for tool in Xvfb xdotool xprop; do
        command -v "$tool" >/dev/null || skip "$tool is not installed"
    done
    [ -x "$nivra_source" ] || fail "no executable at $nivra_source"
    [ -x "$probe" ] || fail "no screen probe at $probe"
}

x_ready() { timeout 2 xdotool getdisplaygeometry >/dev/null 2>&1; }

# Starts Xvfb on a free display of its own choosing and points DISPLAY at it.
start_x() {
    Xvfb -displayfd 9 -screen 0 "${SCREEN_W}x${SCREEN_H}x24" -nolisten tcp -noreset \
        9>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    wait_until 10 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$(head -n 1 "$work/display")"
    wait_until 10 x_ready || fail "Xvfb on $DISPLAY does not answer"
    log "X server on $DISPLAY"
}

find_window() {
    alive "$nivra_pid" || fail "nivra ended at start-up"
    window=$(timeout 5 xdotool search --onlyvisible --pid "$nivra_pid" 2>/dev/null | head -n 1)
    [ -n "$window" ]
}

# Copies the executable into a folder of its own (its settings live beside
# it) and starts it; waits for its window to map.
start_nivra() {
    mkdir -p "$work/app"
    cp "$nivra_source" "$work/app/nivra"
    (cd "$work/app" && exec env QT_QPA_PLATFORM=xcb ./nivra) >"$work/nivra.log" 2>&1 &
    nivra_pid=$!
    wait_until 20 find_window || fail "no window of nivra mapped within 20 s"
    log "nivra runs as process $nivra_pid, window $window"
}

# Sets WIDTH and HEIGHT (and X, Y) to the window's geometry.
window_geometry() {
    local line
    X="" Y="" WIDTH="" HEIGHT=""
    while IFS= read -r line; do
        case $line in
        X=[0-9]* | Y=[0-9]* | WIDTH=[0-9]* | HEIGHT=[0-9]*) eval "$line" ;;
        esac
    done < <(timeout 5 xdotool getwindowgeometry --shell "$window" 2>/dev/null)
}

covers_screen() {
    window_geometry
    [ "$X" = 0 ] && [ "$Y" = 0 ] && [ "$WIDTH" = "$SCREEN_W" ] && [ "$HEIGHT" = "$SCREEN_H" ]
}

check_full_screen() {
    wait_until 5 covers_screen ||
        fail "window at ${X:-?},${Y:-?} size ${WIDTH:-?}x${HEIGHT:-?}, screen ${SCREEN_W}x${SCREEN_H}"
    log "window covers the screen: ${WIDTH}x${HEIGHT} at 0,0"
}

# The Motif hints are flags, functions, decorations, input mode, status; the
# decorations field counts when bit 2 of the flags is set.
check_frameless() {
    local hints flags decorations
    hints=$(timeout 5 xprop -id "$window" _MOTIF_WM_HINTS 2>/dev/null)
    case $hints in
    *" = "*) ;;
    *) fail "the window has no Motif hints, so a window manager would decorate it: $hints" ;;
    esac
    IFS=', ' read -r flags _ decorations _ <<<"${hints#* = }"
    ((flags & 2)) || fail "the Motif hints leave the decorations to the window manager: $hints"
    ((decorations == 0)) || fail "the Motif hints ask for decorations: $hints"
    log "window without decorations ($hints)"
}

focus_nivra() {
    timeout 5 xdotool windowfocus --sync "$window" >/dev/null 2>&1 || fail "cannot give the window the focus"
}

# press_key KEY...: presses keys by their X names (Return, F5, ctrl+a).
press_key() {
    timeout 10 xdotool key --clearmodifiers --delay 50 "$@" || fail "xdotool key $* failed"
}

# type_text TEXT: types the text as the keyboard would.
type_text() {
    timeout 20 xdotool type --clearmodifiers --delay 40 -- "$1" || fail "xdotool type failed"
}

# The first lines of the text area, below the 8-pixel band along the top
# that holds the status label.
grab_text_area() {
    QT_QPA_PLATFORM=xcb timeout 10 "$probe" grab "$1" 0 8 "$SCREEN_W" 48 >/dev/null 2>&1
}

differing_pixels() { timeout 10 "$probe" diff "$1" "$2"; }

text_area_still() {
    grab_text_area "$work/still1.png" || return 1
    sleep 0.6
    grab_text_area "$work/still2.png" || return 1
    local changed
    changed=$(differing_pixels "$work/still1.png" "$work/still2.png") || return 1
    ((changed < CHANGED_PIXELS))
}

text_area_changed() {
    grab_text_area "$work/after.png" || return 1
    last_change=$(differing_pixels "$work/before.png" "$work/after.png") || return 1
    ((last_change >= CHANGED_PIXELS))
}

# The text area first shows the same picture twice in a row; after typing,
# it shows something else.
check_typing_reaches_text_area() {
    wait_until 10 text_area_still || fail "the text area keeps changing while nothing is typed"
    grab_text_area "$work/before.png" || fail "cannot grab the screen"
    focus_nivra
    type_text "nivra Nivra"
    last_change=0
    wait_until 5 text_area_changed ||
        fail "typed text did not show in the text area ($last_change pixels changed)"
    log "typed text shows in the text area ($last_change pixels changed)"
}

# wait_for_exit SECONDS: waits for nivra to end; sets exit_status.
wait_for_exit() {
    wait_until "$1" eval '! alive "$nivra_pid"' || return 1
    wait "$nivra_pid"
    exit_status=$?
    nivra_pid=""
}

check_ends_on_sigterm() {
    kill -TERM "$nivra_pid" || fail "cannot signal nivra"
    wait_for_exit 5 || fail "nivra still runs 5 s after SIGTERM"
    # Ended by the signal (128 + 15), or by a clean exit of its own.
    [ "$exit_status" = 143 ] || [ "$exit_status" = 0 ] || fail "nivra ended with status $exit_status on SIGTERM"
    log "nivra ended on SIGTERM (status $exit_status)"
}

main() {
    check_tools
    work=$(mktemp -d "${TMPDIR:-/tmp}/nivra-smoke.XXXXXX")
    trap cleanup EXIT
    start_x
    start_nivra
    check_full_screen
    check_frameless
    check_typing_reaches_text_area
    check_ends_on_sigterm
    log "passed"
}

main
