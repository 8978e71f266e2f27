#!/usr/bin/env bash
# Smoke test of the real program: copies the nivra executable into a fresh
# folder, starts it in its own Xvfb server and drives it with xdotool. Two
# scenarios:
#   typing     its window maps at the full size of the screen, without
#              decorations (there is no window manager, so the Motif hints
#              must ask for none); a key typed with xdotool reaches the text
#              area (what the text area shows changes, while it stays still
#              when nothing is typed); it ends on SIGTERM within a few seconds.
#   save-quit  text typed into the text area is stored with F5 through the
#              save dialog (the file name typed into it), the status label
#              changes, and F8 then ends the program at once with status 0;
#              the stored file holds exactly the typed text and set.ini beside
#              the executable holds the seven settings of a fresh start.
#   drag       the menu window (Esc) and the help window (F1), each dragged by
#              its title strip by (120, 80), move by that much within a few
#              pixels; later mouse moves leave them in place; the next click
#              works (the menu's "Zavřít nastavení <" closes the menu, a click
#              on the help's bare surface closes the help); the help dragged
#              as far as the pointer goes into the lower right corner ends up
#              inside the screen. Without a window manager the program moves
#              the windows itself.
#   drag-wm    the same under the openbox window manager, which moves the
#              windows on the program's request.
#   dead-keys  with the Czech layout (setxkbmap cz) and a UTF-8 locale, "a",
#              the dead caron and "d", and "b" typed in heading mode are
#              stored as "aďb" in the heading size throughout.
#   view-follows  lines typed to the bottom of the screen, then F12 shows a
#              lighting panel over the lower half: the insertion point (its
#              blinking) is in view above the panel at once.
#   find-replace  "kos a Kos a kos" typed; Ctrl+H opens the find bar with the
#              replace field, "kos" and "drozd" typed into it and Ctrl+Return
#              replace all three; the bar shows over the top of the text
#              area; Esc closes it, F5 stores the document and the stored file
#              holds "drozd a drozd a drozd".
#   column     with a text column of 60 characters (Sloupec=60 in set.ini) a
#              long typed line shows in the middle of the screen and leaves
#              the left margin dark.
#   open-file  an RTF document launched through the desktop entry as a file
#              manager does (gio launch, or its Exec line run by hand) opens in
#              the window: text typed at its end after Ctrl+End is stored by F5
#              without a dialog. Started again as "nivra FILE", the insertion
#              point is back at that end: a letter typed at once lands there.
#              A file that is not there gives an error box and an empty
#              document.
#   place-term  "nivra FILE" with a long document; Ctrl+End, then the
#              program is ended with SIGTERM (as a desktop logging out does).
#              Started again with the file, the insertion point is back at
#              its end: a letter typed at once and F5 store it there.
#   help-closes  under openbox, the help window (F1) closes on Esc, on F1 and
#              on a click on the main window beside it; what is typed while it
#              is open does not reach the text area.
#   focus-after-dialog  under openbox, text typed, F4 and a name in the save
#              dialog store it; F4 pressed half a second after that dialog
#              closed, with nothing else done, opens the dialog again and a
#              second name stores the document there too.
#   typing-after-closing  under openbox, text typed; the menu (Esc) and
#              the help (F1) are each opened, a letter typed into them, and
#              closed (Esc, and F1 for the help once more); a word typed
#              0.3 s after each closing, with nothing else done, reaches the
#              text area: the document stored with F4 holds every word and
#              none of the letters typed into the menu or the help.
#   spelling   a misspelt word typed after a correct one shows red pixels
#              (its wavy mark) in the text area once the dictionary is
#              there, and none after F7 turns the marking off. Skipped
#              without the Czech dictionary.
#   two-screens  an X server with two screens of different sizes; started on
#              the second, the main window covers that one, and the menu (Esc)
#              and the help (F1) open centred on it.
#   recover-kill, recover-term
#              text typed and left unsaved gets a recovery copy in the state
#              folder after the pause, and the program is then killed
#              (kill -9); or it is ended with SIGTERM straight after the
#              typing, before the pause, and writes the copy on the signal.
#              The next start asks whether to recover
#              the text; Return answers Ano, F4 stores the recovered document
#              through the save dialog, and the stored file holds exactly the
#              typed text. F8 then ends the program and no copy is left.
# Every wait is bounded (longer under the sanitizers, which make the program
# slower). Exits 77 (skipped) when Xvfb, xdotool or xprop is missing.
#
# Usage: smoke.sh typing|drag|drag-wm|two-screens|view-follows|spelling NIVRA_EXECUTABLE SCREEN_PROBE
#        smoke.sh save-quit|dead-keys|recover-kill|recover-term|open-file NIVRA_EXECUTABLE SCREEN_PROBE RTF_TOOL DESKTOP_ENTRY
#
# The steps are small functions (start_x, start_nivra, press_key, type_text,
# wait_for_exit, ...) so that more steps and scenarios can be added below;
# those that wayland.sh uses too are in lib.sh.
set -u

readonly smoke_name=smoke
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

readonly SCREEN_W=1200 SCREEN_H=750
# Pixels that must change in the text area's first lines when text is typed;
# the blinking insertion point alone changes a few dozen.
readonly CHANGED_PIXELS=150

readonly USAGE="usage: smoke.sh typing|save-quit|drag|drag-wm|two-screens|dead-keys|view-follows|spelling|recover-kill|recover-term|open-file|help-closes|focus-after-dialog|typing-after-closing|place-term NIVRA_EXECUTABLE SCREEN_PROBE [RTF_TOOL [DESKTOP_ENTRY]]"
scenario=${1:?$USAGE}
nivra_source=${2:?$USAGE}
probe=${3:?$USAGE}
rtf_tool=${4:-}
desktop_entry=${5:-}
wm_pid=""
window=""

show_logs() { [ -s "$work/nivra.log" ] && sed 's/^/nivra: /' "$work/nivra.log"; }

cleanup() {
    stop "$nivra_pid"
    stop "$wm_pid"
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
    if [ "$scenario" = drag-wm ] || [ "$scenario" = help-closes ] || [ "$scenario" = focus-after-dialog ] ||
        [ "$scenario" = typing-after-closing ]; then
        command -v openbox >/dev/null || skip "openbox is not installed"
    fi
    if [ "$scenario" = open-file ]; then
        [ -f "$desktop_entry" ] || fail "no desktop entry at ${desktop_entry:-(not given)}"
    fi
    if [ "$scenario" = save-quit ] || [ "$scenario" = dead-keys ] || [ "$scenario" = open-file ] ||
        [ "$scenario" = typing-after-closing ] || [ "$scenario" = place-term ] ||
        [ "${scenario#recover}" != "$scenario" ]; then
        [ -x "$rtf_tool" ] || fail "no rtf-tool at ${rtf_tool:-(not given)}"
    fi
    allow_for_sanitizers
}

# The screens of the X server that start_x starts; two_screens gives it a
# second one.
xvfb_screens=(-screen 0 "${SCREEN_W}x${SCREEN_H}x24")

wm_ready() { timeout 2 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# Starts the openbox window manager on the X server and waits until it has
# taken over the screen.
start_wm() {
    openbox --sm-disable --config-file /dev/null >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    wait_until 10 wm_ready || fail "openbox did not start: $(cat "$work/openbox.log")"
    log "openbox runs as process $wm_pid"
}

find_window() {
    alive "$nivra_pid" || fail "nivra ended at start-up"
    window=$(timeout 5 xdotool search --onlyvisible --pid "$nivra_pid" 2>/dev/null | head -n 1)
    [ -n "$window" ]
}

# More of the environment for nivra, as NAME=VALUE words, and its arguments.
nivra_env=()
nivra_args=()

# Copies the executable into a folder of its own (its settings live beside
# it) and starts it; waits for its window to map.
start_nivra() {
    mkdir -p "$work/app"
    cp "$nivra_source" "$work/app/nivra"
    (cd "$work/app" && exec env QT_QPA_PLATFORM=xcb "${nivra_env[@]}" ./nivra "${nivra_args[@]}") >"$work/nivra.log" 2>&1 &
    nivra_pid=$!
    wait_until "$(seconds 20)" find_window || fail "no window of nivra mapped within $(seconds 20) s"
    log "nivra runs as process $nivra_pid, window $window"
}

# Sets WIDTH and HEIGHT (and X, Y, and the X screen SCREEN) to the window's geometry.
window_geometry() {
    local line
    X="" Y="" WIDTH="" HEIGHT="" SCREEN=""
    while IFS= read -r line; do
        case $line in
        X=[0-9]* | Y=[0-9]* | WIDTH=[0-9]* | HEIGHT=[0-9]* | SCREEN=[0-9]*) eval "$line" ;;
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

# The text typed in the save-quit scenario: it has the characters that RTF
# must escape.
readonly SAVED_TEXT='Nivra {smoke} \ test.'
saved=""
dialog=""

# The status label sits in the 8-pixel band along the top.
grab_status_band() {
    QT_QPA_PLATFORM=xcb timeout 10 "$probe" grab "$1" 0 0 "$SCREEN_W" 8 >/dev/null 2>&1
}

# A visible window of nivra other than its main window: the dialog.
find_dialog() {
    alive "$nivra_pid" || fail "nivra ended while a window of it was awaited"
    local id
    for id in $(timeout 5 xdotool search --onlyvisible --pid "$nivra_pid" 2>/dev/null); do
        if [ "$id" != "$window" ]; then
            dialog=$id
            return 0
        fi
    done
    return 1
}

dialog_gone() {
    alive "$nivra_pid" || fail "nivra ended while a window of it was open"
    ! timeout 5 xdotool search --onlyvisible --pid "$nivra_pid" 2>/dev/null | grep -qx "$dialog"
}

status_changed() {
    grab_status_band "$work/status-after.png" || return 1
    last_change=$(differing_pixels "$work/status-before.png" "$work/status-after.png") || return 1
    ((last_change > 0))
}

# Types the text into the text area and waits until it shows.
type_document() {
    wait_until "$(seconds 10)" text_area_still || fail "the text area keeps changing while nothing is typed"
    grab_text_area "$work/before.png" || fail "cannot grab the screen"
    focus_nivra
    type_text "$SAVED_TEXT"
    last_change=0
    wait_until "$(seconds 5)" text_area_changed ||
        fail "typed text did not show in the text area ($last_change pixels changed)"
    log "typed \"$SAVED_TEXT\" ($last_change pixels changed)"
}

# F5 (or the key given) on a document without a name opens the save dialog;
# the full path typed into its file name field and Return store the document
# there.
save_with_f5() {
    local key=${1:-F5}
    saved="$work/smoke.rtf"
    grab_status_band "$work/status-before.png" || fail "cannot grab the screen"
    press_key "$key"
    wait_until "$(seconds 10)" find_dialog || fail "no save dialog appeared within $(seconds 10) s of $key"
    log "save dialog is window $dialog"
    timeout 5 xdotool windowfocus --sync "$dialog" >/dev/null 2>&1 || fail "cannot give the dialog the focus"
    # The name field has the focus; whatever it holds is replaced.
    press_key ctrl+a
    type_text "$saved"
    press_key Return
    wait_until "$(seconds 10)" dialog_gone || fail "the save dialog is still open $(seconds 10) s after Return"
    last_change=0
    wait_until "$(seconds 5)" status_changed || fail "the status label did not change after saving"
    [ -s "$saved" ] || fail "no file at $saved after saving: $(ls -la "$work")"
    log "stored $saved; the status label changed ($last_change pixels)"
}

# F8 on a stored document asks nothing: the program stores its settings and
# ends at once.
quit_with_f8() {
    focus_nivra
    press_key F8
    wait_for_exit "$(seconds 5)" || fail "nivra still runs $(seconds 5) s after F8"
    [ "$exit_status" = 0 ] || fail "nivra ended with status $exit_status on F8"
    log "nivra ended on F8 (status 0)"
}

check_saved_text() {
    check_saved_as "$SAVED_TEXT"
}

# The program's folder is writable, so the settings go beside the executable.
check_settings() {
    local ini="$work/app/set.ini" got expected
    [ -f "$ini" ] || fail "no set.ini beside the executable; files: $(find "$work" "$HOME" -name set.ini)"
    # The key lines of section [nivra], in order of name.
    got=$(tr -d '\r' <"$ini" | awk '/^\[/ { inside = tolower($0) == "[nivra]"; next } inside && NF' | sort)
    expected=$(printf '%s\n' R=0 G=192 B=0 Light=30 Text=12 Nadpis=34 Show=0 | sort)
    [ "$got" = "$expected" ] || fail "set.ini holds other settings than a fresh start's: $(cat "$ini")"
    log "set.ini holds the seven settings of a fresh start"
}

scenario_typing() {
    start_x
    start_nivra
    check_full_screen
    check_frameless
    check_typing_reaches_text_area
    check_ends_on_sigterm
}

# What a save of smoke.rtf killed midway leaves beside it, and a file of
# another program whose name only looks alike.
plant_left_temporary() {
    left="$work/.smoke.rtf.nivra-K1lled" alike="$work/.smoke.rtf.nivra-K1lle"
    printf 'partial' >"$left" && printf 'not ours' >"$alike" || fail "cannot write into $work"
}

# The save removed the left file and nothing else.
check_left_temporary_gone() {
    [ ! -e "$left" ] || fail "the save left $left in place"
    [ -e "$alike" ] || fail "the save removed another program's $alike"
    log "the save removed the temporary file a killed save had left"
}

scenario_save_quit() {
    start_x
    start_nivra
    type_document
    plant_left_temporary
    save_with_f5
    check_left_temporary_gone
    quit_with_f8
    check_saved_text
    check_settings
}

# Drags a window of nivra by its title strip; checks that it moved by the
# drag and stays there while the mouse goes on moving.
readonly DRAG_X=120 DRAG_Y=80
# The drag goes in steps of (3, 2) pixels, as a hand's. A window manager
# follows the pointer from where it is when the move is handed to it, after
# the first step: a moved window may lie that far from the drag's end.
readonly DRAG_STEPS=40 DRAG_SLACK=4

# mouse_to X Y [SCREEN]: moves the pointer there, on the first X screen
# unless another is named.
mouse_to() {
    timeout 5 xdotool mousemove --screen "${3:-0}" --sync "$1" "$2" >/dev/null 2>&1 ||
        fail "xdotool mousemove $1 $2 failed"
}
mouse_button() { timeout 5 xdotool "$1" 1 >/dev/null 2>&1 || fail "xdotool $1 failed"; }

# dialog_geometry: sets X, Y, WIDTH, HEIGHT to the dialog window's.
dialog_geometry() {
    local main=$window
    window=$dialog
    window_geometry
    window=$main
}

# open_dialog KEY WHAT: opens the menu or the help window with its key.
open_dialog() {
    focus_nivra
    press_key "$1"
    wait_until "$(seconds 10)" find_dialog || fail "no $2 window appeared within $(seconds 10) s of $1"
    # The window is placed once it is shown; wait for it to hold still.
    sleep 0.5
    dialog_geometry
    log "$2 window $dialog at $X,$Y size ${WIDTH}x$HEIGHT"
}

near() { local d=$(($1 - $2)); ((d <= DRAG_SLACK && d >= -DRAG_SLACK)); }

dialog_moved_to() {
    dialog_geometry
    near "$X" "$1" && near "$Y" "$2"
}

# drag_dialog WHAT: drags the dialog by a point on its title strip, in small
# steps as a hand does.
drag_dialog() {
    local what=$1 x0 y0 sx sy step
    dialog_geometry
    x0=$X y0=$Y
    sx=$((x0 + 200)) sy=$((y0 + 10))
    mouse_to "$sx" "$sy"
    mouse_button mousedown
    for ((step = 1; step <= DRAG_STEPS; step++)); do
        mouse_to $((sx + DRAG_X * step / DRAG_STEPS)) $((sy + DRAG_Y * step / DRAG_STEPS))
        sleep 0.02
    done
    sleep 0.2
    mouse_button mouseup
    wait_until "$(seconds 3)" dialog_moved_to $((x0 + DRAG_X)) $((y0 + DRAG_Y)) ||
        fail "$what window dragged by ($DRAG_X, $DRAG_Y) from $x0,$y0 lies at $X,$Y"
    log "$what window dragged from $x0,$y0 to $X,$Y"
    # The mouse goes on moving without a button: the window stays.
    local x1=$X y1=$Y
    for step in 1 2 3 4 5 6; do
        mouse_to $((sx + DRAG_X - 15 * step)) $((sy + DRAG_Y + 9 * step))
        sleep 0.1
    done
    mouse_to $((sx + DRAG_X + 160)) $((sy + DRAG_Y + 40))
    sleep 0.5
    dialog_geometry
    [ "$X" = "$x1" ] && [ "$Y" = "$y1" ] ||
        fail "$what window went on following the mouse after the drag: from $x1,$y1 to $X,$Y"
    log "$what window stays at $X,$Y while the mouse moves on"
}

dialog_inside_screen() {
    dialog_geometry
    ((X >= 0 && Y >= 0 && X + WIDTH <= SCREEN_W && Y + HEIGHT <= SCREEN_H))
}

# drag_dialog_off WHAT: drags the dialog by its strip as far as the pointer
# goes towards the lower right corner, which would take most of the window
# off the screen; once the button is released the window lies inside it.
drag_dialog_off() {
    local what=$1 sx sy step
    dialog_geometry
    sx=$((X + 200)) sy=$((Y + 10))
    mouse_to "$sx" "$sy"
    mouse_button mousedown
    for ((step = 1; step <= 30; step++)); do
        mouse_to $((sx + (SCREEN_W - 1 - sx) * step / 30)) $((sy + (SCREEN_H - 1 - sy) * step / 30))
        sleep 0.02
    done
    sleep 0.2
    mouse_button mouseup
    wait_until "$(seconds 3)" dialog_inside_screen ||
        fail "$what window dragged to the corner is left at $X,$Y (${WIDTH}x$HEIGHT), off the ${SCREEN_W}x$SCREEN_H screen"
    log "$what window dragged to the corner lies inside the screen at $X,$Y"
}

# click_in_dialog X Y: clicks at that place of the dialog window.
click_in_dialog() {
    dialog_geometry
    mouse_to $((X + $1)) $((Y + $2)) "$SCREEN"
    sleep 0.1
    timeout 5 xdotool click 1 >/dev/null 2>&1 || fail "xdotool click failed"
}

drag_menu_and_help() {
    open_dialog Escape menu
    drag_dialog menu
    # "Zavřít nastavení <" ends at the right of its line near the bottom.
    click_in_dialog 470 218
    wait_until "$(seconds 5)" dialog_gone || fail "a click on \"Zavřít nastavení <\" after the drag left the menu open"
    log "the click on \"Zavřít nastavení <\" closed the menu"
    open_dialog F1 help
    drag_dialog help
    drag_dialog_off help
    # The black ground between the key list and the icon.
    click_in_dialog 150 100
    wait_until "$(seconds 5)" dialog_gone || fail "a click on the help window after the drag left it open"
    log "the click on the help window's surface closed it"
}

scenario_drag() {
    start_x
    start_nivra
    drag_menu_and_help
    check_ends_on_sigterm
}

scenario_drag_wm() {
    start_x
    start_wm
    start_nivra
    drag_menu_and_help
    check_ends_on_sigterm
}

# The recovery copies of the program's state folder.
recovery_copies() { find "$XDG_STATE_HOME/nivra" -maxdepth 1 -name 'copy-*.rtf' 2>/dev/null; }
has_recovery_copy() { [ -n "$(recovery_copies)" ]; }

# Waits past the pause after typing until the recovery copy is written.
wait_for_recovery_copy() {
    wait_until "$(seconds 10)" has_recovery_copy ||
        fail "no recovery copy in $XDG_STATE_HOME/nivra $(seconds 10) s after typing"
    log "recovery copy $(recovery_copies)"
}

# end_abruptly SIGNAL: ends nivra with the signal, as a kill, a shutdown or
# a closed terminal would.
end_abruptly() {
    kill "-$1" "$nivra_pid" || fail "cannot signal nivra"
    wait_for_exit "$(seconds 5)" || fail "nivra still runs $(seconds 5) s after SIG$1"
    case $1 in
    KILL) expected_status=137 ;;
    TERM) expected_status=143 ;;
    esac
    [ "$exit_status" = "$expected_status" ] || fail "nivra ended with status $exit_status on SIG$1"
    log "nivra ended on SIG$1 (status $exit_status)"
    has_recovery_copy || fail "no recovery copy is left after SIG$1"
}

# The new start's windows: the full-screen main window and the question.
find_main_and_question() {
    alive "$nivra_pid" || fail "nivra ended at start-up"
    local id
    window="" dialog=""
    for id in $(timeout 5 xdotool search --onlyvisible --pid "$nivra_pid" 2>/dev/null); do
        window_geometry_of "$id"
        if [ "$WIDTH" = "$SCREEN_W" ] && [ "$HEIGHT" = "$SCREEN_H" ]; then
            window=$id
        else
            dialog=$id
        fi
    done
    [ -n "$window" ] && [ -n "$dialog" ]
}

window_geometry_of() {
    local saved_window=$window
    window=$1
    window_geometry
    window=$saved_window
}

# Starts nivra again; the question about the left text comes up over the
# main window, and Return answers its first button, Ano.
recover_at_start() {
    mkdir -p "$work/app"
    (cd "$work/app" && exec env QT_QPA_PLATFORM=xcb ./nivra) >"$work/nivra.log" 2>&1 &
    nivra_pid=$!
    wait_until "$(seconds 20)" find_main_and_question ||
        fail "no recovery question over the main window within $(seconds 20) s of the start"
    log "nivra runs again as process $nivra_pid; question window $dialog"
    timeout 5 xdotool windowfocus --sync "$dialog" >/dev/null 2>&1 || fail "cannot give the question the focus"
    press_key Return
    wait_until "$(seconds 10)" dialog_gone || fail "the question is still open $(seconds 10) s after Return"
    log "answered Ano"
}

check_no_copy_left() {
    has_recovery_copy && fail "a recovery copy is left after F8: $(recovery_copies)"
    log "no recovery copy is left"
}

# recover_after SIGNAL: the whole round from typing to the stored file.
recover_after() {
    export XDG_STATE_HOME="$work/state"
    start_x
    start_nivra
    type_document
    if [ "$1" = KILL ]; then
        wait_for_recovery_copy
    elif has_recovery_copy; then
        # Only a very slow run gets here: the pause was over before the signal.
        log "the pause had already brought a copy before SIGTERM"
    else
        log "no recovery copy yet: SIGTERM must write it"
    fi
    end_abruptly "$1"
    recover_at_start
    focus_nivra
    save_with_f5 F4
    check_saved_text
    quit_with_f8
    check_no_copy_left
}

scenario_recover_kill() { recover_after KILL; }
scenario_recover_term() { recover_after TERM; }

# The second X screen, on which nivra starts in the two-screens scenario.
readonly SECOND_W=1000 SECOND_H=700

# dialog_centred_on_second WHAT: the dialog lies on the second screen,
# centred on it within a pixel or two.
check_dialog_centred_on_second() {
    dialog_geometry
    local x=$(((SECOND_W - WIDTH) / 2)) y=$(((SECOND_H - HEIGHT) / 2))
    [ "$SCREEN" = 1 ] && near "$X" "$x" && near "$Y" "$y" ||
        fail "$1 window at $X,$Y on screen ${SCREEN:-?}, not centred at $x,$y on screen 1"
    log "$1 window centred on screen 1 at $X,$Y"
}

scenario_two_screens() {
    xvfb_screens=(-screen 0 "${SCREEN_W}x${SCREEN_H}x24" -screen 1 "${SECOND_W}x${SECOND_H}x24")
    start_x
    # Started on the second screen.
    export DISPLAY="${DISPLAY}.1"
    start_nivra
    window_geometry
    [ "$SCREEN" = 1 ] && [ "$X" = 0 ] && [ "$Y" = 0 ] && [ "$WIDTH" = "$SECOND_W" ] && [ "$HEIGHT" = "$SECOND_H" ] ||
        fail "main window at $X,$Y size ${WIDTH}x$HEIGHT on screen ${SCREEN:-?}, not over screen 1 (${SECOND_W}x$SECOND_H)"
    log "main window covers screen 1: ${WIDTH}x$HEIGHT"
    open_dialog Escape menu
    check_dialog_centred_on_second menu
    timeout 5 xdotool windowfocus --sync "$dialog" >/dev/null 2>&1 || fail "cannot give the menu the focus"
    press_key Escape
    wait_until "$(seconds 5)" dialog_gone || fail "Esc left the menu open"
    open_dialog F1 help
    check_dialog_centred_on_second help
    click_in_dialog 150 100
    wait_until "$(seconds 5)" dialog_gone || fail "a click on the help window left it open"
    check_ends_on_sigterm
}

# Czech letters typed with the dead keys of the Czech layout, in heading
# mode: "a", then the caron and "d" (one "ď"), then "b". All three take the
# heading size, however the compose handling delivers the letter.
readonly DEAD_KEY_TEXT="aďb"

check_heading_text() {
    QT_QPA_PLATFORM=offscreen timeout "$(seconds 10)" "$rtf_tool" text "$saved" >"$work/saved.txt" 2>/dev/null ||
        fail "rtf-tool cannot read $saved"
    [ "$(cat "$work/saved.txt")" = "$DEAD_KEY_TEXT" ] ||
        fail "the stored file reads \"$(cat "$work/saved.txt")\" instead of \"$DEAD_KEY_TEXT\""
    QT_QPA_PLATFORM=offscreen timeout "$(seconds 10)" "$rtf_tool" dump "$saved" >"$work/dump.txt" 2>/dev/null ||
        fail "rtf-tool cannot read $saved"
    local runs others
    runs=$(grep -c '^  \[' "$work/dump.txt")
    others=$(grep '^  \[' "$work/dump.txt" | grep -v 'size=34|' || true)
    [ "$runs" -gt 0 ] && [ -z "$others" ] || fail "not all of \"$DEAD_KEY_TEXT\" is in the heading size: $(cat "$work/dump.txt")"
    log "\"$DEAD_KEY_TEXT\" is stored in the heading size throughout"
}

scenario_dead_keys() {
    command -v setxkbmap >/dev/null || skip "setxkbmap is not installed"
    start_x
    timeout 10 setxkbmap cz || fail "setxkbmap cz failed"
    # Qt's compose handling takes its table from a UTF-8 locale.
    nivra_env=(LANG=C.UTF-8 LC_ALL=C.UTF-8)
    start_nivra
    wait_until "$(seconds 10)" text_area_still || fail "the text area keeps changing while nothing is typed"
    grab_text_area "$work/before.png" || fail "cannot grab the screen"
    focus_nivra
    press_key F9
    press_key a
    timeout 10 xdotool key --delay 80 dead_caron d || fail "xdotool key dead_caron d failed"
    press_key b
    last_change=0
    wait_until "$(seconds 5)" text_area_changed || fail "the typed text did not show"
    # The file name is typed on the layout that xdotool knows best.
    timeout 10 setxkbmap us || fail "setxkbmap us failed"
    focus_nivra
    save_with_f5
    quit_with_f8
    check_heading_text
}

# The insertion point blinks where it is in view: some pixels of the part
# of the text area above the lighting panel change from one look to the next.
insertion_point_blinks_above_panel() {
    local h=$1 i changed
    QT_QPA_PLATFORM=xcb timeout 10 "$probe" grab "$work/blink0.png" 0 8 "$SCREEN_W" "$h" >/dev/null 2>&1 || return 1
    for i in 1 2 3 4; do
        sleep 0.3
        QT_QPA_PLATFORM=xcb timeout 10 "$probe" grab "$work/blink$i.png" 0 8 "$SCREEN_W" "$h" >/dev/null 2>&1 ||
            return 1
        changed=$(differing_pixels "$work/blink0.png" "$work/blink$i.png") || return 1
        ((changed > 0)) && return 0
    done
    return 1
}

# Lines typed down to the bottom of the screen; F12 then shows a lighting
# panel over the lower half (Light=100). The line being typed moves into view
# above the panel at once, without another key.
scenario_view_follows() {
    start_x
    mkdir -p "$work/app"
    printf '[nivra]\r\nLight=100\r\nShow=0\r\n' >"$work/app/set.ini"
    start_nivra
    focus_nivra
    local keys=() i
    for ((i = 0; i < 45; i++)); do keys+=(x Return); done
    timeout 60 xdotool key --clearmodifiers --delay 20 "${keys[@]}" x || fail "xdotool key failed"
    sleep 0.5
    press_key F12
    sleep 0.5
    local above=$((SCREEN_H / 2 - 8))
    insertion_point_blinks_above_panel "$above" ||
        fail "the insertion point is not in view above the lighting panel after F12"
    log "the insertion point blinks above the lighting panel after F12"
    check_ends_on_sigterm
}

# grab_area FILE X W: the first lines of the text area between X and X+W.
grab_area() {
    QT_QPA_PLATFORM=xcb timeout 10 "$probe" grab "$1" "$2" 8 "$3" 48 >/dev/null 2>&1
}

scenario_find_replace() {
    start_x
    start_nivra
    type_document_text "kos a Kos a kos"
    grab_area "$work/bar-before.png" 0 "$SCREEN_W" || fail "cannot grab the screen"
    press_key ctrl+h
    type_text "kos"
    press_key ctrl+h
    type_text "drozd"
    press_key ctrl+Return
    sleep 0.5
    grab_area "$work/bar-after.png" 0 "$SCREEN_W" || fail "cannot grab the screen"
    local changed
    changed=$(differing_pixels "$work/bar-before.png" "$work/bar-after.png") || fail "cannot compare"
    ((changed >= CHANGED_PIXELS)) || fail "the find bar does not show over the text area ($changed pixels)"
    log "the find bar shows over the text area ($changed pixels changed)"
    press_key Escape
    timeout 10 setxkbmap us || fail "setxkbmap us failed"
    save_with_f5
    check_saved_as "drozd a drozd a drozd"
    check_ends_on_sigterm
}

scenario_column() {
    start_x
    mkdir -p "$work/app"
    printf '[nivra]\r\nSloupec=60\r\n' >"$work/app/set.ini"
    start_nivra
    wait_until "$(seconds 10)" text_area_still || fail "the text area keeps changing while nothing is typed"
    local middle=$((SCREEN_W / 2 - 100))
    grab_area "$work/left-before.png" 0 100 && grab_area "$work/middle-before.png" "$middle" 200 ||
        fail "cannot grab the screen"
    focus_nivra
    type_text "$(printf 'slovo%.0s ' {1..30})"
    sleep 0.5
    grab_area "$work/left-after.png" 0 100 && grab_area "$work/middle-after.png" "$middle" 200 ||
        fail "cannot grab the screen"
    local left mid
    left=$(differing_pixels "$work/left-before.png" "$work/left-after.png") || fail "cannot compare"
    mid=$(differing_pixels "$work/middle-before.png" "$work/middle-after.png") || fail "cannot compare"
    ((mid >= CHANGED_PIXELS)) || fail "the typed line does not show in the middle ($mid pixels)"
    ((left == 0)) || fail "the left margin changed ($left pixels): the column is not centred"
    log "the line shows in the centred column ($mid pixels) and the margin stays dark"
    check_ends_on_sigterm
}

# Types text into the text area and waits until it shows.
type_document_text() {
    wait_until "$(seconds 10)" text_area_still || fail "the text area keeps changing while nothing is typed"
    grab_text_area "$work/before.png" || fail "cannot grab the screen"
    focus_nivra
    type_text "$1"
    last_change=0
    wait_until "$(seconds 5)" text_area_changed || fail "typed text did not show ($last_change pixels changed)"
}

# check_saved_as TEXT: the stored file holds exactly TEXT.
check_saved_as() {
    QT_QPA_PLATFORM=offscreen timeout "$(seconds 10)" "$rtf_tool" text "$saved" \
        >"$work/saved.txt" 2>"$work/rtf-tool.log" ||
        fail "rtf-tool cannot read $saved: $(cat "$work/rtf-tool.log")"
    printf '%s\n' "$1" >"$work/expected.txt"
    cmp -s "$work/expected.txt" "$work/saved.txt" ||
        fail "the stored file reads \"$(cat "$work/saved.txt")\" instead of \"$1\""
    log "the stored file holds \"$1\""
}

# An RTF document of numbered lines, longer than the screen.
write_long_document() {
    local i
    {
        printf '{\\rtf1\\ansi{\\fonttbl{\\f0 Courier New;}}\\f0 '
        for ((i = 1; i <= 80; i++)); do printf 'radek %d\\par\n' "$i"; done
        printf 'posledni}'
    } >"$1"
}

# stored_text_is FILE TEXT: the document in FILE reads TEXT, one paragraph a line.
stored_text_is() {
    QT_QPA_PLATFORM=offscreen timeout "$(seconds 10)" "$rtf_tool" text "$1" >"$work/stored.txt" 2>/dev/null &&
        [ "$(cat "$work/stored.txt")" = "$2" ]
}

find_launched_window() {
    window=$(timeout 5 xdotool search --onlyvisible --class '^nivra$' 2>/dev/null | head -n 1)
    [ -n "$window" ]
}

# Launches the desktop entry with a file as a file manager does: through
# gio where it is installed, else its Exec line with %f replaced by hand.
# The program found on PATH is the copy in the test's folder.
launch_desktop_entry() {
    local file=$1 entry="$work/applications/nivra.desktop"
    mkdir -p "$work/applications"
    cp "$desktop_entry" "$entry"
    command -v desktop-file-validate >/dev/null && { desktop-file-validate "$entry" || fail "the desktop entry is not valid"; }
    if command -v gio >/dev/null; then
        (cd "$work" && PATH="$work/app:$PATH" QT_QPA_PLATFORM=xcb timeout 10 gio launch "$entry" "$file") \
            >"$work/nivra.log" 2>&1 || fail "gio launch failed: $(cat "$work/nivra.log")"
        log "launched $entry with gio"
    else
        local line
        line=$(sed -n 's/^Exec=//p' "$entry")
        [ "${line% %f}" != "$line" ] || fail "the Exec line '$line' takes no file"
        (cd "$work" && PATH="$work/app:$PATH" QT_QPA_PLATFORM=xcb exec ${line% %f} "$file") >"$work/nivra.log" 2>&1 &
        log "ran the Exec line '$line' by hand"
    fi
    wait_until "$(seconds 20)" find_launched_window || fail "no window of nivra mapped within $(seconds 20) s of the launch"
    nivra_pid=$(timeout 5 xdotool getwindowpid "$window") || fail "the launched window names no process"
    log "the launch runs nivra as process $nivra_pid, window $window"
}

# F8 ends a program that is not this shell's child: it is gone within seconds.
quit_launched_with_f8() {
    focus_nivra
    press_key F8
    wait_until "$(seconds 5)" eval '! alive "$nivra_pid"' || fail "nivra still runs $(seconds 5) s after F8"
    nivra_pid=""
    log "nivra ended on F8"
}

# F5 stores the opened document under its own name: no dialog comes up.
save_in_place() {
    local file=$1 text=$2
    press_key F5
    wait_until "$(seconds 10)" stored_text_is "$file" "$text" ||
        fail "after F5 the file reads \"$(cat "$work/stored.txt")\" instead of \"$text\""
    find_dialog && fail "F5 on the opened document showed a dialog"
    log "F5 stored the opened document under its own name"
}

scenario_open_file() {
    start_x
    mkdir -p "$work/app" "$work/docs"
    cp "$nivra_source" "$work/app/nivra"
    local doc="$work/docs/dopis pro Janu.rtf" lines i
    write_long_document "$doc"
    lines=$(for ((i = 1; i <= 80; i++)); do echo "radek $i"; done)

    launch_desktop_entry "$doc"
    focus_nivra
    press_key ctrl+End
    type_text "KONEC"
    save_in_place "$doc" "$lines"$'\n'"posledniKONEC"
    quit_launched_with_f8

    nivra_args=("$doc")
    start_nivra
    focus_nivra
    type_text "X"
    save_in_place "$doc" "$lines"$'\n'"posledniKONECX"
    log "started again with the file, the insertion point was back at its end"
    quit_with_f8

    nivra_args=("$work/docs/chybi.rtf")
    start_nivra
    wait_until "$(seconds 10)" find_dialog || fail "no error box for a file that is not there"
    timeout 5 xdotool windowfocus --sync "$dialog" >/dev/null 2>&1 || fail "cannot give the error box the focus"
    press_key Return
    wait_until "$(seconds 10)" dialog_gone || fail "the error box is still open after Return"
    log "a file that is not there gave an error box"
    check_ends_on_sigterm
    [ -e "$work/docs/chybi.rtf" ] && fail "a file was made for the missing name"
    log "open-file passed its steps"
}

scenario_place_term() {
    start_x
    mkdir -p "$work/docs"
    local doc="$work/docs/roman.rtf" lines i
    write_long_document "$doc"
    lines=$(for ((i = 1; i <= 80; i++)); do echo "radek $i"; done)

    nivra_args=("$doc")
    start_nivra
    focus_nivra
    press_key ctrl+End
    # The key has been handled before the signal comes.
    sleep 0.5
    kill -TERM "$nivra_pid" || fail "cannot signal nivra"
    wait_for_exit "$(seconds 5)" || fail "nivra still runs $(seconds 5) s after SIGTERM"
    [ "$exit_status" = 143 ] || fail "nivra ended with status $exit_status on SIGTERM"
    log "nivra ended on SIGTERM after Ctrl+End"

    start_nivra
    focus_nivra
    type_text "X"
    save_in_place "$doc" "$lines"$'\n'"posledniX"
    log "started again with the file, the insertion point was back where SIGTERM found it"
    quit_with_f8
}

# close_help HOW...: opens the help with F1, then closes it as the words say:
# "key KEY" or "click X Y" (on the screen).
close_help() {
    open_dialog F1 help
    timeout 5 xdotool windowfocus --sync "$dialog" >/dev/null 2>&1 || fail "cannot give the help the focus"
    case $1 in
    key) press_key "$2" ;;
    click)
        mouse_to "$2" "$3"
        sleep 0.1
        timeout 5 xdotool click 1 >/dev/null 2>&1 || fail "xdotool click failed"
        ;;
    esac
    wait_until "$(seconds 5)" dialog_gone || fail "the help is still open after $*"
    log "the help closed on $*"
}

scenario_help_closes() {
    start_x
    start_wm
    start_nivra
    wait_until "$(seconds 10)" text_area_still || fail "the text area keeps changing while nothing is typed"
    grab_text_area "$work/before.png" || fail "cannot grab the screen"
    open_dialog F1 help
    timeout 5 xdotool windowfocus --sync "$dialog" >/dev/null 2>&1 || fail "cannot give the help the focus"
    type_text "abc"
    sleep 0.5
    press_key Escape
    wait_until "$(seconds 5)" dialog_gone || fail "the help is still open after Esc"
    log "the help closed on Esc"
    text_area_changed && fail "what was typed into the help reached the text area ($last_change pixels changed)"
    close_help key F1
    close_help click 60 $((SCREEN_H - 60))
    # The click that closed the help did nothing else: the keys go to the text area.
    focus_nivra
    type_text "nivra"
    last_change=0
    wait_until "$(seconds 5)" text_area_changed || fail "keys do not reach the text area after the help closed"
    log "keys reach the text area again"
    check_ends_on_sigterm
}

# save_as_typed NAME: F4 in the window that has the keyboard now, the full
# path typed into the save dialog, Return; the file must be there.
save_as_typed() {
    local file="$work/$1"
    press_key F4
    wait_until "$(seconds 10)" find_dialog || fail "no save dialog within $(seconds 10) s of F4 ($1)"
    timeout 5 xdotool windowfocus --sync "$dialog" >/dev/null 2>&1 || fail "cannot give the dialog the focus"
    press_key ctrl+a
    type_text "$file"
    press_key Return
    wait_until "$(seconds 10)" dialog_gone || fail "the save dialog is still open after Return"
    wait_until "$(seconds 5)" test -s "$file" || fail "nothing stored at $file"
    log "F4 stored $file"
}

scenario_focus_after_dialog() {
    start_x
    start_wm
    start_nivra
    focus_nivra
    type_text "abc"
    save_as_typed prvni.rtf
    sleep 0.5
    save_as_typed druhy.rtf
    check_ends_on_sigterm
}

# open_type_close OPEN WHAT CLOSE WORD: opens the menu or the help with its
# key, types a letter into it once it is there, closes it with CLOSE and
# types WORD 0.3 s later, wherever the window manager has put the keyboard.
open_type_close() {
    press_key "$1"
    wait_until "$(seconds 10)" find_dialog || fail "no $2 window appeared within $(seconds 10) s of $1"
    sleep 0.5
    type_text x
    press_key "$3"
    sleep 0.3
    type_text "$4"
    wait_until "$(seconds 5)" dialog_gone || fail "the $2 window is still open after $3"
    log "$2 opened, x typed into it, closed with $3, \"$4\" typed 0.3 s later"
}

scenario_typing_after_closing() {
    start_x
    start_wm
    start_nivra
    focus_nivra
    type_text "abc"
    open_type_close Escape menu Escape def
    open_type_close F1 help Escape ghi
    open_type_close F1 help F1 jkl
    save_as_typed zavreno.rtf
    saved="$work/zavreno.rtf"
    check_saved_as abcdefghijkl
    check_ends_on_sigterm
}

red_in_text_area() {
    grab_text_area "$work/marks.png" || return 1
    red_pixels=$(timeout 10 "$probe" red "$work/marks.png") || return 1
    ((red_pixels >= 20))
}

no_red_in_text_area() {
    grab_text_area "$work/marks.png" || return 1
    red_pixels=$(timeout 10 "$probe" red "$work/marks.png") || return 1
    ((red_pixels == 0))
}

scenario_spelling() {
    [ -f /usr/share/hunspell/cs_CZ.dic ] || skip "hunspell-cs is not installed"
    start_x
    start_nivra
    wait_until "$(seconds 10)" text_area_still || fail "the text area keeps changing while nothing is typed"
    no_red_in_text_area || fail "red in the text area before anything was typed ($red_pixels pixels)"
    focus_nivra
    type_text "pes psse "
    red_pixels=0
    wait_until "$(seconds 10)" red_in_text_area ||
        fail "no red mark under the misspelt word ($red_pixels red pixels)"
    log "the misspelt word is marked ($red_pixels red pixels)"
    press_key F7
    wait_until "$(seconds 5)" no_red_in_text_area || fail "the mark stays after F7 ($red_pixels red pixels)"
    log "F7 took the mark away"
    check_ends_on_sigterm
}

main() {
    case $scenario in
    typing | save-quit | drag | drag-wm | two-screens | dead-keys | view-follows | recover-kill | recover-term | open-file | help-closes | focus-after-dialog) ;;
    typing-after-closing | place-term) ;;
    find-replace | column) ;;
    spelling) ;;
    *) fail "$USAGE" ;;
    esac
    check_tools
    work=$(mktemp -d "${TMPDIR:-/tmp}/nivra-smoke.XXXXXX")
    trap cleanup EXIT
    "scenario_${scenario//-/_}"
    log "$scenario passed"
}

main
