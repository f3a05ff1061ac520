# Sourced by scripts/test and the scripts it runs: phase_done NAME records how long the phase
# that just ended took, as "NAME<TAB>SECONDS" in $TOVRIN_PHASES (when set), for the summary at
# the end of scripts/test; a phase run beside the others is named with $TOVRIN_PHASE_SUFFIX.
phase_started=$(date +%s%N)
phase_done() {
  local ms=$(( ($(date +%s%N) - phase_started) / 1000000 ))
  if [ -n "${TOVRIN_PHASES:-}" ]; then
    printf '%s%s\t%d.%d\n' "$1" "${TOVRIN_PHASE_SUFFIX:-}" $(( ms / 1000 )) $(( ms % 1000 / 100 )) >> "$TOVRIN_PHASES"
  fi
  phase_started=$(date +%s%N)
}
