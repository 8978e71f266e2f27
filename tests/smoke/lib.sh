# Helpers shared by the smoke tests of the real program (smoke.sh under X11,
# wayland.sh under Weston), which source this file. The sourcing script sets
# smoke_name (the word its lines start with) and defines show_logs, which
# prints what the failing run logged. Both keep their temporary folder in
# work and the programs they started in *_pid variables.

readonly SKIP=77
work=""
slowdown=1
xvfb_pid=""
nivra_pid=""

log() { echo "$smoke_name: $*"; }
skip() {
    echo "$smoke_name: skipped: $*"
    exit "$SKIP"
}
fail() {
    echo "$smoke_name: FAILED: $*" >&2
    [ -n "$work" ] && show_logs >&2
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

# Leaks inside the system's libraries are not the program's: unless the
# caller gave suppressions, the test suite's own are used, so that a leak of
# the program still makes its exit status fail.
use_leak_suppressions() {
    local file
    file="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/lsan.supp"
    case ${LSAN_OPTIONS:-} in
    *suppressions=*) ;;
    *) [ -f "$file" ] && export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$file" ;;
    esac
}

# The sanitizers make the program several times slower: a sanitizer build of
# the executable stretches every wait and gets the leak suppressions.
allow_for_sanitizers() {
    if grep -qa __asan_init "$nivra_source"; then
        slowdown=4
        log "sanitizer build: waits are $slowdown times longer"
        use_leak_suppressions
    fi
}

# seconds N: N seconds, stretched for a slow build.
seconds() { echo $(($1 * slowdown)); }

x_ready() { timeout 2 xdotool getdisplaygeometry >/dev/null 2>&1; }

# Starts Xvfb on a free display of its own choosing, with the screens that
# xvfb_screens gives, and points DISPLAY at it.
start_x() {
    Xvfb -displayfd 9 "${xvfb_screens[@]}" -nolisten tcp -noreset \
        9>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    wait_until 10 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$(head -n 1 "$work/display")"
    wait_until 10 x_ready || fail "Xvfb on $DISPLAY does not answer"
    log "X server on $DISPLAY"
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
    wait_for_exit "$(seconds 5)" || fail "nivra still runs $(seconds 5) s after SIGTERM"
    # Ended by the signal (128 + 15), or by a clean exit of its own.
    [ "$exit_status" = 143 ] || [ "$exit_status" = 0 ] || fail "nivra ended with status $exit_status on SIGTERM"
    log "nivra ended on SIGTERM (status $exit_status)"
}
