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

# utime + stime in clock ticks (coarse: 1/100 s), and the run time of every thread in
# nanoseconds from schedstat (fine).
ticks() { awk '{print $14 + $15}' "/proc/$app_pid/stat"; }
run_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d", s }'; }
hz=$(getconf CLK_TCK)
measure() {
    local before after ns_before ns_after btop_before=0 btop_after=0
    before=$(ticks); ns_before=$(run_ns "$app_pid")
    [ -n "$btop_pid" ] && btop_before=$(run_ns "$btop_pid")
    sleep "$seconds"
    after=$(ticks); ns_after=$(run_ns "$app_pid")
    [ -n "$btop_pid" ] && btop_after=$(run_ns "$btop_pid")
    awk -v d=$((after - before)) -v ns=$((ns_after - ns_before)) -v hz="$hz" -v s="$seconds" \
        'BEGIN { printf "%.2f %% of one core (stat), %.3f %% (schedstat)", 100 * d / hz / s, 100 * ns / 1e9 / s }'
    if [ -n "$btop_pid" ]; then
        awk -v ns=$((btop_after - btop_before)) -v s="$seconds" 'BEGIN { printf "; btop %.3f %%", 100 * ns / 1e9 / s }'
    fi
    echo
}

echo -n "visible:  "; measure
# The main window is the one that is mapped (Qt keeps a few small unmapped helpers).
window=$(DISPLAY="$display" xdotool search --onlyvisible --pid "$app_pid" --name Tovrin | head -1)
DISPLAY="$display" xdotool windowunmap "$window"
sleep 1
echo -n "unmapped: "; measure
