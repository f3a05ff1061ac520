#!/usr/bin/env bash
# Processor time of the running application on the Home page, visible and then unmapped,
# under a private Xvfb display. Needs xvfb, xdotool and a built release tree. When btop is
# installed it runs beside, in a pseudo-terminal, and is measured over the same phases: a
# yardstick that moves with the machine's load as the application does.
# Usage: bench/idle_cpu.sh [SECONDS]   (each phase; default 20)
#        IDLE_APP=path/to/tovrin bench/idle_cpu.sh   (another build, e.g. a saved one to compare)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
app="${IDLE_APP:-build/release/src/tovrin}"
[ -x "$app" ] || { echo "build the release preset first" >&2; exit 1; }

display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1920x1080x24 >/dev/null 2>&1 &
xvfb=$!
btop_pid=""
trap 'kill "$app_pid" "$xvfb" $btop_pid 2>/dev/null || true' EXIT
sleep 1
DISPLAY="$display" "$app" >/dev/null 2>&1 &
app_pid=$!
if command -v btop >/dev/null && command -v script >/dev/null; then
    # script gives btop a terminal (with a size, or it stops); btop is the child to measure.
    script -qc "stty cols 160 rows 50; exec btop" /dev/null </dev/null >/dev/null 2>&1 &
    btop_shell=$!
    btop_pid="$btop_shell"
    sleep 1
    btop_pid="$(pgrep -P "$btop_shell" -x btop || true)"
    [ -n "$btop_pid" ] || btop_pid="$btop_shell"
fi
sleep 5  # start-up and the first jobs

# Processor time of every thread, those that end during the phase too: perf's task clock
# when perf is there (precise), else utime + stime of the process in clock ticks (1/100 s).
# The run time of the threads still alive (schedstat) would miss a worker that came and went.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
task_ms() {  # task_ms PID SECONDS: milliseconds of processor time over the phase
    if command -v perf >/dev/null && perf stat -x, -e task-clock true >/dev/null 2>&1; then
        perf stat -x, -e task-clock -p "$1" -- sleep "$2" 2>&1 | awk -F, '/task-clock/ { printf "%d", $1 }'
    else
        local before after
        before=$(ticks "$1"); sleep "$2"; after=$(ticks "$1")
        awk -v d=$((after - before)) -v hz="$hz" 'BEGIN { printf "%d", 1000 * d / hz }'
    fi
}
measure() {
    local app_ms btop_file btop_job=""
    btop_file=$(mktemp)
    if [ -n "$btop_pid" ]; then
        task_ms "$btop_pid" "$seconds" > "$btop_file" &
        btop_job=$!
    fi
    app_ms=$(task_ms "$app_pid" "$seconds")
    [ -z "$btop_job" ] || wait "$btop_job"
    awk -v ms="$app_ms" -v s="$seconds" 'BEGIN { printf "%.3f %% of one core", 100 * ms / 1000 / s }'
    if [ -n "$btop_pid" ]; then
        awk -v ms="$(cat "$btop_file")" -v s="$seconds" 'BEGIN { printf "; btop %.3f %%", 100 * ms / 1000 / s }'
    fi
    rm -f "$btop_file"
    echo
}

echo -n "visible:  "; measure
# The main window is the one that is mapped (Qt keeps a few small unmapped helpers).
window=$(DISPLAY="$display" xdotool search --onlyvisible --pid "$app_pid" --name Tovrin | head -1)
DISPLAY="$display" xdotool windowunmap "$window"
sleep 1
echo -n "unmapped: "; measure
