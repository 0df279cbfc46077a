#!/usr/bin/env bash
# End to end: the message box as a real second window under Xvfb. From `vesk-gallery --page
# input` the "Да/Нет/Отмена" box opens in a window titled with its caption; a click on "Нет"
# returns 7; Escape on it returns 2 (its Cancel button); Enter on the error box returns 1 (OK).
# A window of another program closed over the main window while the box is up leaves the main
# window's own picture there, not the closed window's.
# The gallery prints each result on stdout. The dialog is kept as e2e-artifacts/gallery_message_box.png.
# Usage: gallery_message_box.sh PATH/TO/vesk-gallery
set -euo pipefail
gallery=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
source "$(dirname "$0")/harness.sh"

unset VESK_DIALOG_SCRIPT
e2e_start_display 1280x800x24
e2e_start_program "VESK gallery" "$gallery" --page input
main_window=$E2E_WINDOW

# Buttons of the page (window at (22, 40)): "Ошибка" at (500, 280), "Да/Нет/Отмена" at (500, 318),
# both 140 x 30.
ERROR_BUTTON=($((22 + 500 + 70)) $((40 + 280 + 15)))
YES_NO_CANCEL_BUTTON=($((22 + 500 + 70)) $((40 + 318 + 15)))

open_box() {  # x y title
  E2E_WINDOW=$main_window
  e2e_click "$1" "$2"
  # The program's other visible window (a search by a Cyrillic title depends on the locale).
  local i
  dialog=""
  for i in $(seq 100); do
    dialog=$(xdotool search --onlyvisible --pid "$E2E_PROGRAM_PID" 2>/dev/null | grep -vx "$main_window" | head -n 1) || true
    [ -n "$dialog" ] && break
    sleep 0.1
  done
  [ -n "$dialog" ] || e2e_fail "no message box \"$3\" appeared"
  sleep 0.3
  local title
  title=$(LC_ALL=C.UTF-8 xdotool getwindowname "$dialog")
  [ "$title" = "$3" ] || e2e_fail "the message box is titled \"$title\", expected \"$3\""
}

expect_result() {  # n
  local i
  for i in $(seq 50); do
    grep -q "message box: $1\$" "$E2E_ARTIFACTS/program.log" && { : >"$E2E_ARTIFACTS/program.log"; return 0; }
    sleep 0.1
  done
  e2e_fail "expected result $1, the gallery printed: $(cat "$E2E_ARTIFACTS/program.log")"
}

# A mouse click on "Нет": buttons of 64 pixels, 8 apart, the last 16 from the right edge and all
# 16 above the bottom.
open_box "${YES_NO_CANCEL_BUTTON[@]}" "Сохранение"
eval "$(xdotool getwindowgeometry --shell "$dialog")"
[ "$WIDTH" -ge 200 ] && [ "$HEIGHT" -ge 110 ] || e2e_fail "message box of ${WIDTH}x${HEIGHT}"
shot=$(e2e_screenshot dialog)
convert "$shot" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$(dirname "$E2E_ARTIFACTS")/$E2E_NAME.png"
xdotool mousemove --window "$dialog" $((WIDTH - 16 - 64 - 8 - 32)) $((HEIGHT - 16 - 12)) click 1
expect_result 7

# Escape: the set's Cancel button.
open_box "${YES_NO_CANCEL_BUTTON[@]}" "Сохранение"
e2e_key Escape
expect_result 2

# Enter: the default (first) button.
open_box "${ERROR_BUTTON[@]}" "Ошибка!"
e2e_key Return
expect_result 1

# Another program's window closed over the main window while the box is up: X keeps nothing of
# what was behind it, and the main window shows its own picture there again at once, not the
# closed window's until the box goes.
open_box "${ERROR_BUTTON[@]}" "Ошибка!"
AREA=300x150+60+80  # of the screen: inside the main window, away from the box in the middle
before=$(e2e_screenshot before-cover)
xmessage -geometry 300x150+60+80 "над главным окном" >/dev/null 2>&1 &
cover=$!
E2E_PIDS+=("$cover")
timeout 20 xdotool search --sync --onlyvisible --class Xmessage >/dev/null || e2e_fail "xmessage showed no window"
sleep 0.5
covered=$(e2e_screenshot covered)
kill "$cover"
wait "$cover" 2>/dev/null || true
differing() {  # the number of pixels of AREA that differ between two screenshots
  convert "$1" -crop "$AREA" +repage "$E2E_TMP/a.png"
  convert "$2" -crop "$AREA" +repage "$E2E_TMP/b.png"
  compare -metric AE "$E2E_TMP/a.png" "$E2E_TMP/b.png" null: 2>&1 || true
}
[ "$(differing "$before" "$covered")" != 0 ] || e2e_fail "the other window did not cover the main window"
for _ in $(seq 20); do  # a loaded machine may take a moment
  sleep 0.5
  after=$(e2e_screenshot after-cover)
  [ "$(differing "$before" "$after")" = 0 ] && break
done
[ "$(differing "$before" "$after")" = 0 ] ||
  e2e_fail "the main window did not show its picture again under the box: $(differing "$before" "$after") pixels differ"
e2e_key Return
expect_result 1

e2e_running || e2e_fail "the gallery ended"
e2e_pass
