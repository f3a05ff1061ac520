#!/usr/bin/env bash
# The command line's cost beside what it stands in for, in one run on one machine:
#   tovrin processes --json   against   ps -eo pid,comm,rss,pcpu
#   tovrin report --json      against   the window's start until its Home page is mapped
# Usage: bench/command_line_times.sh [RUNS]   (default 5; IDLE_APP / TOVRIN_APP: another build)
# Needs a built tree, xvfb and xdotool for the window. Prints the median of each in ms.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-5}"
app="${TOVRIN_APP:-build/release/src/tovrin}"
[ -x "$app" ] || { echo "build the release tree first (or set TOVRIN_APP)" >&2; exit 1; }
scratch=$(mktemp -d)
display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1920x1080x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$scratch"' EXIT
export HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" TMPDIR="$scratch"
sleep 1

now_ns() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { printf "%.1f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
time_ms() {  # time_ms COMMAND...: the wall time of one run, in ms
    local start end
    start=$(now_ns); "$@" >/dev/null 2>&1; end=$(now_ns)
    awk -v d=$((end - start)) 'BEGIN { printf "%.1f\n", d / 1e6 }'
}
window_ms() {  # from exec to the main window mapped on the display
    local start end pid
    start=$(now_ns)
    DISPLAY="$display" "$app" >/dev/null 2>&1 &
    pid=$!
    DISPLAY="$display" xdotool search --sync --onlyvisible --pid "$pid" --name Tovrin >/dev/null
    end=$(now_ns)
    kill "$pid"; wait "$pid" 2>/dev/null || true
    awk -v d=$((end - start)) 'BEGIN { printf "%.1f\n", d / 1e6 }'
}
collect() { local f="$1"; shift; for _ in $(seq "$runs"); do "$@"; done > "$scratch/$f"; }

collect processes time_ms env -u DISPLAY "$app" processes --json
collect ps time_ms ps -eo pid,comm,rss,pcpu
collect report time_ms env -u DISPLAY "$app" report --json
collect window window_ms
echo "median of $runs runs, ms:"
echo "  tovrin processes --json  $(median < "$scratch/processes")   (one second between its two samples)"
echo "  ps -eo pid,comm,rss,pcpu $(median < "$scratch/ps")"
echo "  tovrin report --json     $(median < "$scratch/report")"
echo "  window to Home mapped    $(median < "$scratch/window")"
