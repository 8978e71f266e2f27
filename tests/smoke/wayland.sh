#!/usr/bin/env bash
# Smoke test of the real program under Wayland: copies the nivra executable
# into a fresh folder and starts it as a native Wayland client of a Weston
# compositor of its own (its own runtime folder and socket, so that test runs
# side by side do not meet). The Wayland messages that the client logs
# (WAYLAND_DEBUG) show that it asks to be full screen on the output, that
# Weston configures its window at the output's size and that it draws a
# picture of that size; Esc then opens the menu inside the main window,
# which keeps the keyboard (no second window, no keyboard leave; that the
# menu then takes the keys is the closing steps' part); the program ends on
# SIGTERM within a few seconds. Two ways to run Weston:
#   headless  Weston's headless backend. It has no keyboard, so the Esc step
#             is skipped there, with the reason in the log.
#   nested    Weston's X11 backend in an Xvfb server of its own, where
#             xdotool's keys reach Weston's window, which has the X focus,
#             and Weston hands them to the window it has given the keyboard.
#   focus     nested Weston; text typed, F4 opens the save dialog, a name
#             typed into it and Return store the document; F4 pressed half
#             a second after the dialog has closed opens the dialog again:
#             the keyboard is back in the text area at once.
#   closing   nested Weston; text typed, then the menu (Esc) and the help
#             (F1) are each opened, a letter typed into them (which must not
#             reach the text), and closed (Esc, and F1 for the help once
#             more); a word typed 0.3 s after each closing reaches the text
#             area: the document stored with F4 from the menu holds every
#             word and none of the letters typed into the menu or the help;
#             a word typed 0.3 s after that save dialog closed is stored too.
# Exits 77 (skipped) when weston or Qt's Wayland plug-in is missing (or, for
# nested, Xvfb or xdotool).
#
# Usage: wayland.sh headless|nested|focus NIVRA_EXECUTABLE
#        wayland.sh closing NIVRA_EXECUTABLE RTF_TOOL
set -u

readonly smoke_name=wayland
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

readonly OUTPUT_W=1200 OUTPUT_H=750
readonly USAGE="usage: wayland.sh headless|nested|focus|closing NIVRA_EXECUTABLE [RTF_TOOL]"
mode=${1:?$USAGE}
nivra_source=${2:?$USAGE}
rtf_tool=${3:-}
# The focus and closing steps run in nested Weston.
steps=$mode
case $mode in
focus | closing) mode=nested ;;
esac
weston_pid=""

show_logs() {
    [ -s "$work/weston.log" ] && tail -n 20 "$work/weston.log" | sed 's/^/weston: /'
    [ -s "$work/nivra.log" ] && grep -v '^\[' "$work/nivra.log" | tail -n 20 | sed 's/^/nivra: /'
}

cleanup() {
    stop "$nivra_pid"
    stop "$weston_pid"
    stop "$xvfb_pid"
    [ -n "$work" ] && rm -rf "$work"
}

check_tools() {
    case $mode in
    headless) ;;
    nested)
        command -v Xvfb >/dev/null || skip "Xvfb is not installed"
        command -v xdotool >/dev/null || skip "xdotool is not installed"
        ;;
    *) fail "$USAGE" ;;
    esac
    if [ "$steps" = closing ]; then
        [ -x "$rtf_tool" ] || fail "no rtf-tool at ${rtf_tool:-(not given)}"
    fi
    command -v weston >/dev/null || skip "weston is not installed"
    [ -x "$nivra_source" ] || fail "no executable at $nivra_source"
    local plugins
    plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
    compgen -G "$plugins/platforms/libqwayland*.so" >/dev/null || skip "Qt's Wayland plug-in is not installed"
    allow_for_sanitizers
}

socket_ready() { [ -S "$XDG_RUNTIME_DIR/$socket" ]; }

# The X server for nested Weston (start_x), a little larger than its output.
xvfb_screens=(-screen 0 "$((OUTPUT_W + 100))x$((OUTPUT_H + 100))x24")

# Starts Weston with one output of the given size on a socket whose name no
# other run uses, in a runtime folder of its own.
start_weston() {
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    socket="nivra-smoke-$$-$RANDOM"
    local backend=headless-backend.so
    if [ "$mode" = nested ]; then
        start_x
        backend=x11-backend.so
    fi
    weston --backend="$backend" --socket="$socket" --width="$OUTPUT_W" --height="$OUTPUT_H" \
        --idle-time=0 --no-config >"$work/weston.log" 2>&1 &
    weston_pid=$!
    wait_until 10 socket_ready || fail "weston did not open its socket $socket"
    [ "$mode" = nested ] && focus_weston_window
    log "$mode Weston on $socket, output ${OUTPUT_W}x$OUTPUT_H"
}

# Gives nested Weston's X window the X focus, so that xdotool's keys go to
# Weston wherever the X pointer is.
focus_weston_window() {
    local window
    window=$(timeout 10 xdotool search --sync --onlyvisible --class '^Weston Compositor$' 2>/dev/null | head -n 1)
    [ -n "$window" ] || fail "no window of Weston mapped on $DISPLAY"
    timeout 5 xdotool windowfocus --sync "$window" || fail "cannot give Weston's window $window the X focus"
    log "Weston's window $window has the X focus"
}

start_nivra() {
    mkdir -p "$work/app" "$work/home" "$work/state" "$work/config"
    cp "$nivra_source" "$work/app/nivra"
    # The user's own folders stay out of it: no recovery copy of another run.
    export HOME="$work/home" XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="$work/config"
    (cd "$work/app" && exec env QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$socket" WAYLAND_DEBUG=client ./nivra) \
        >"$work/nivra.log" 2>&1 &
    nivra_pid=$!
    log "nivra runs as process $nivra_pid"
}

# The client's messages, "->" for those it sends.
logged() { grep -Eq -- "$1" "$work/nivra.log"; }

drawn_full_size() {
    alive "$nivra_pid" || fail "nivra ended at start-up"
    logged "-> wl_shm_pool@[0-9]+\.create_buffer\(new id wl_buffer@[0-9]+, [0-9]+, $OUTPUT_W, $OUTPUT_H, " &&
        logged "-> wl_surface@[0-9]+\.attach\(wl_buffer@"
}

check_full_screen() {
    wait_until "$(seconds 20)" drawn_full_size ||
        fail "no picture of ${OUTPUT_W}x$OUTPUT_H drawn within $(seconds 20) s"
    logged "wl_output@[0-9]+\.mode\([0-9]+, $OUTPUT_W, $OUTPUT_H, " ||
        fail "the output was not announced at ${OUTPUT_W}x$OUTPUT_H"
    logged "-> xdg_toplevel@[0-9]+\.set_fullscreen\(wl_output@" || fail "nivra did not ask to be full screen"
    logged "xdg_toplevel@[0-9]+\.configure\($OUTPUT_W, $OUTPUT_H, " ||
        fail "Weston did not configure the window at ${OUTPUT_W}x$OUTPUT_H: $(grep -E 'xdg_toplevel@[0-9]+\.configure' "$work/nivra.log" | head -n 3)"
    logged "-> xdg_surface@[0-9]+\.ack_configure\(" || fail "nivra did not take up the configuration"
    log "the window asks for full screen, is configured at ${OUTPUT_W}x$OUTPUT_H and draws at that size"
}

# A window of its own: the client made a second top-level window.
second_window() { logged "-> xdg_toplevel@[0-9]+\.set_parent\(xdg_toplevel@"; }

# Lines of the client's log from the Esc key on.
after_esc() { sed -n '/wl_keyboard@[0-9]*\.key([0-9]*, [0-9]*, 1, 1)/,$p' "$work/nivra.log"; }

# Weston handed the Esc key to the window.
esc_arrived() {
    alive "$nivra_pid" || fail "nivra ended after Esc"
    [ -n "$(after_esc)" ]
}

# The last that Weston told the client of its keyboard focus: entered.
has_keyboard_focus() {
    alive "$nivra_pid" || fail "nivra ended before it got the keyboard focus"
    grep -E -- "wl_keyboard@[0-9]+\.(enter|leave)\(" "$work/nivra.log" | tail -n 1 | grep -q '\.enter('
}

# Keys reach a Wayland client only through a seat with a keyboard, which
# headless Weston does not have. Nested Weston gives the keyboard to the
# window it has just mapped and hands it the keys that its X window gets.
# Nothing is clicked: xdotool's moves of the X pointer do not move Weston's
# pointer, and a click where that rests lands on the panel's terminal
# launcher while the window is not yet mapped (the terminal then takes the
# keyboard), or on the window's top strip, which opens the menu itself.
check_menu_on_esc() {
    if [ "$mode" = headless ]; then
        log "step skipped: headless Weston has no keyboard, so Esc cannot be delivered to open the menu"
        return 0
    fi
    logged "wl_seat@[0-9]+\.capabilities\(" || fail "Weston offers no seat"
    wait_until "$(seconds 10)" has_keyboard_focus ||
        fail "the window does not have the keyboard focus: $(grep -cE 'wl_keyboard@[0-9]+\.enter\(' "$work/nivra.log") enters, $(grep -cE 'wl_keyboard@[0-9]+\.leave\(' "$work/nivra.log") leaves"
    second_window && fail "a second window is there before Esc"
    timeout 5 xdotool key Escape || fail "xdotool key failed"
    wait_until "$(seconds 10)" esc_arrived ||
        fail "Esc did not reach the window within $(seconds 10) s; keys the window got: $(grep -cE 'wl_keyboard@[0-9]+\.key\(' "$work/nivra.log")"
    sleep 1
    second_window && fail "Esc opened the menu in a window of its own, which takes the keyboard away when it closes"
    after_esc | grep -Eq -- "wl_keyboard@[0-9]+\.leave\(" && fail "the main window lost the keyboard when the menu opened"
    log "Esc opened the menu inside the main window, which kept the keyboard"
}

key() { timeout 10 xdotool key --delay 60 "$@" || fail "xdotool key $* failed"; }

# save_as_with_f4 NAME WHEN: F4, then the name typed into the save dialog
# and Return; the document must be stored under it.
save_as_with_f4() {
    local file="$work/$1"
    key F4
    # The dialog comes up and takes the keyboard.
    sleep 1
    key ctrl+a
    timeout 20 xdotool type --delay 40 "$file" || fail "xdotool type failed"
    key Return
    wait_until "$(seconds 5)" test -s "$file" ||
        fail "nothing stored at $file by F4 $2: $(grep -cE 'wl_keyboard@[0-9]+\.enter\(' "$work/nivra.log") keyboard enters, $(grep -cE 'wl_keyboard@[0-9]+\.leave\(' "$work/nivra.log") leaves"
    log "F4 $2 stored $file"
}

# F4 half a second after the save dialog has closed must reach the text
# area: the dialog comes up again and stores the document under a new name.
check_focus_after_dialog() {
    wait_until "$(seconds 10)" has_keyboard_focus || fail "the window does not have the keyboard focus"
    timeout 20 xdotool type --delay 60 "abc" || fail "xdotool type failed"
    save_as_with_f4 prvni.rtf "at first"
    sleep 0.5
    save_as_with_f4 druhy.rtf "half a second after the dialog closed"
}

# type_words TEXT: types into whatever window has Weston's keyboard.
type_words() { timeout 20 xdotool type --delay 60 "$1" || fail "xdotool type failed"; }

# open_type_close OPEN WHAT CLOSE WORD: opens the menu or the help with its
# key, types a letter into it, closes it with CLOSE and types WORD 0.3 s
# later.
open_type_close() {
    key "$1"
    # The window comes up and takes the keyboard (longer for a slow build).
    sleep "$(seconds 1)"
    type_words x
    sleep 0.3
    key "$3"
    sleep 0.3
    type_words "$4"
    sleep 0.3
    log "$2 opened, x typed into it, closed with $3, \"$4\" typed 0.3 s later"
}

# stored_text FILE: the text of the document stored there.
stored_text() { QT_QPA_PLATFORM=offscreen timeout "$(seconds 10)" "$rtf_tool" text "$1" 2>/dev/null; }

stored_text_is() { [ "$(stored_text "$1")" = "$2" ]; }

# Words typed right after the menu or the help has closed reach the text
# area; so do those typed after the save dialog that the menu's F4 opened
# over the menu.
check_typing_after_closing() {
    local file="$work/zavreno.rtf"
    wait_until "$(seconds 10)" has_keyboard_focus || fail "the window does not have the keyboard focus"
    type_words "abc"
    open_type_close Escape menu Escape def
    open_type_close F1 help Escape ghi
    open_type_close F1 help F1 jkl
    key Escape
    sleep "$(seconds 1)"
    save_as_with_f4 zavreno.rtf "in the menu"
    stored_text_is "$file" abcdefghijkl ||
        fail "the stored text reads \"$(stored_text "$file")\" instead of \"abcdefghijkl\": keys were lost after a closing, or reached the text through the menu or the help"
    log "every word typed 0.3 s after a closing is in the stored text"
    sleep 0.3
    type_words mno
    sleep 0.3
    key F5
    wait_until "$(seconds 5)" stored_text_is "$file" abcdefghijklmno ||
        fail "after the save from the menu, F5 stored \"$(stored_text "$file")\" instead of \"abcdefghijklmno\""
    log "keys typed 0.3 s after the menu's save dialog closed reach the text area"
}

main() {
    check_tools
    work=$(mktemp -d "${TMPDIR:-/tmp}/nivra-wayland.XXXXXX")
    trap cleanup EXIT
    start_weston
    start_nivra
    check_full_screen
    if [ "$steps" = focus ]; then
        check_focus_after_dialog
    elif [ "$steps" = closing ]; then
        check_typing_after_closing
    else
        check_menu_on_esc
    fi
    check_ends_on_sigterm
    log "passed"
}

main
