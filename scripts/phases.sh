# Sourced by scripts/test and the scripts it runs: phase_done NAME records how long the phase
# that just ended took, as "NAME<TAB>SECONDS" in $TOVRIN_PHASES (when set), for the summary at
# the end of scripts/test.
phase_started=$(date +%s%N)
phase_done() {
  local ms=$(( ($(date +%s%N) - phase_started) / 1000000 ))
  if [ -n "${TOVRIN_PHASES:-}" ]; then
    printf '%s\t%d.%d\n' "$1" $(( ms / 1000 )) $(( ms % 1000 / 100 )) >> "$TOVRIN_PHASES"
  fi
  phase_started=$(date +%s%N)
}
