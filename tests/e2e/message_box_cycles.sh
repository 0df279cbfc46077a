#!/usr/bin/env bash
# End to end: many quick message boxes in a row. From `vesk-gallery --page input` the error box
# is opened by a click and closed by Enter as fast as xdotool can, again and again; every box
# must give its result and the gallery must still run at the end (a window event or wake-up
# sent to a box already closed used to end the program with an X error now and then).
# Usage: message_box_cycles.sh PATH/TO/vesk-gallery [CYCLES]
set -euo pipefail
gallery=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
cycles=${2:-${VESK_E2E_CYCLES:-300}}
source "$(dirname "$0")/harness.sh"

unset VESK_DIALOG_SCRIPT
e2e_start_display 1280x800x24
e2e_start_program "VESK gallery" "$gallery" --page input
main_window=$E2E_WINDOW
log="$E2E_ARTIFACTS/program.log"

# The "Ошибка" button of the page (window at (22, 40), button at (500, 280), 140 x 30). Clicks
# alternate between its two ends, so that two quick clicks never make a double click.
BUTTON_X=($((22 + 500 + 13)) $((22 + 500 + 128)))
BUTTON_Y=$((40 + 280 + 15))

sleep 1  # the first frame is up before the first click

results() { grep -ac "^message box: 1\$" "$log" || true; }

for cycle in $(seq "$cycles"); do
  xdotool mousemove --window "$main_window" "${BUTTON_X[$((cycle % 2))]}" "$BUTTON_Y"
  sleep 0.02
  xdotool click 1
  # Enter only once the box is up: before that it would go to the page.
  for _ in $(seq 200); do
    xdotool search --onlyvisible --pid "$E2E_PROGRAM_PID" 2>/dev/null | grep -qvx "$main_window" && break
    e2e_running || e2e_fail "the gallery ended at box $cycle: $(tail -n 5 "$log")"
    sleep 0.01
  done
  xdotool key Return
  for _ in $(seq 300); do
    [ "$(results)" -ge "$cycle" ] && break
    e2e_running || e2e_fail "the gallery ended after box $cycle: $(tail -n 5 "$log")"
    sleep 0.01
  done
  [ "$(results)" -ge "$cycle" ] || e2e_fail "box $cycle gave no result: $(tail -n 5 "$log")"
done

sleep 0.5
e2e_running || e2e_fail "the gallery ended after the last box: $(tail -n 5 "$log")"
e2e_pass
