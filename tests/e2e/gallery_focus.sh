#!/usr/bin/env bash
# End to end: the keyboard and the first click after a message box, in the real gallery window
# under Xvfb, without a window manager (X gives the focus of a closed window to nobody, and no
# one gives it to a window clicked) or with one (--wm: openbox). On `vesk-gallery --page input`
# a click on "Ошибка" opens its box and leaves the button focused; then, with no other click on
# the gallery's window:
#   the box closed by Enter, a Space reaches the focused button, which opens the box again;
#   that box closed by a click on its OK, a Space opens it once more;
#   that one closed by a click too, the very next click, on "Ошибка", opens it.
# Usage: gallery_focus.sh PATH/TO/vesk-gallery [--wm]
set -euo pipefail
gallery=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
mode=${2:-}
[ "$mode" = --wm ] && E2E_NAME=gallery_focus_wm
source "$(dirname "$0")/harness.sh"

unset VESK_DIALOG_SCRIPT
# Any two presses within three seconds make a double click for SDL, wherever they are: the click
# on OK and the next one on the gallery's window would, unless the window starts counting afresh
# after the box (a double click's second press clicks nothing).
export SDL_MOUSE_DOUBLE_CLICK_TIME=3000 SDL_MOUSE_DOUBLE_CLICK_RADIUS=100000
e2e_start_display 1280x800x24
[ "$mode" = --wm ] && e2e_start_wm
e2e_start_program "VESK gallery" "$gallery" --page input
main_window=$E2E_WINDOW

# "Ошибка" inside the gallery window: the page's window at (22, 40), the button at (500, 280)
# in it, 140 x 30.
ERROR_BUTTON=($((22 + 500 + 70)) $((40 + 280 + 15)))

# Waits for the message box (the program's other visible window) and sets $dialog.
wait_box() {  # what failed when none comes
  local i
  dialog=""
  for i in $(seq 50); do
    dialog=$(xdotool search --onlyvisible --pid "$E2E_PROGRAM_PID" 2>/dev/null | grep -vx "$main_window" | head -n 1) || true
    [ -n "$dialog" ] && break
    sleep 0.1
  done
  [ -n "$dialog" ] || e2e_fail "$1"
  sleep 0.3
}

# Waits until the box is gone and the gallery printed its result 1 (OK).
expect_ok() {
  local i
  for i in $(seq 50); do
    if grep -q "message box: 1\$" "$E2E_ARTIFACTS/program.log" &&
      ! xdotool search --onlyvisible --pid "$E2E_PROGRAM_PID" 2>/dev/null | grep -qvx "$main_window"; then
      : >"$E2E_ARTIFACTS/program.log"
      sleep 0.3
      return 0
    fi
    sleep 0.1
  done
  e2e_fail "expected the box closed with OK, the gallery printed: $(cat "$E2E_ARTIFACTS/program.log")"
}

click_ok() {  # OK: 64 x 24, 16 pixels from the right and the bottom
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  xdotool mousemove --window "$dialog" $((WIDTH - 16 - 32)) $((HEIGHT - 16 - 12)) click 1
}

e2e_click "${ERROR_BUTTON[@]}"
wait_box "no message box after a click on \"Ошибка\""
e2e_key Return
expect_ok
e2e_key space
wait_box "the Space typed after the box closed by Enter went nowhere"
click_ok
expect_ok
e2e_key space
wait_box "the Space typed after the box closed by a click went nowhere"
click_ok
expect_ok
e2e_click "${ERROR_BUTTON[@]}"
wait_box "the first click after the message box was lost"
e2e_key Return
expect_ok
e2e_running || e2e_fail "the gallery ended"
e2e_pass
