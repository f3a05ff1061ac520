#!/usr/bin/env bash
# Processor time of the running application on the Home page, visible and then unmapped,
# under a private Xvfb display. Needs xvfb, xdotool and a built release tree.
# Usage: bench/idle_cpu.sh [SECONDS]   (each phase; default 20)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
app="build/release/src/tovrin"
[ -x "$app" ] || { echo "build the release preset first" >&2; exit 1; }

display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1920x1080x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$app_pid" "$xvfb" 2>/dev/null || true' EXIT
sleep 1
DISPLAY="$display" "$app" >/dev/null 2>&1 &
app_pid=$!
sleep 5  # start-up and the first jobs

# utime + stime in clock ticks (coarse: 1/100 s), and the run time of every thread in
# nanoseconds from schedstat (fine).
ticks() { awk '{print $14 + $15}' "/proc/$app_pid/stat"; }
run_ns() { cat /proc/"$app_pid"/task/*/schedstat | awk '{ s += $1 } END { printf "%d", s }'; }
hz=$(getconf CLK_TCK)
measure() {
    local before after ns_before ns_after
    before=$(ticks); ns_before=$(run_ns)
    sleep "$seconds"
    after=$(ticks); ns_after=$(run_ns)
    awk -v d=$((after - before)) -v ns=$((ns_after - ns_before)) -v hz="$hz" -v s="$seconds" \
        'BEGIN { printf "%.2f %% of one core (stat), %.3f %% (schedstat)\n", 100 * d / hz / s, 100 * ns / 1e9 / s }'
}

echo -n "visible:  "; measure
# The main window is the one that is mapped (Qt keeps a few small unmapped helpers).
window=$(DISPLAY="$display" xdotool search --onlyvisible --pid "$app_pid" --name Tovrin | head -1)
DISPLAY="$display" xdotool windowunmap "$window"
sleep 1
echo -n "unmapped: "; measure
