#!/usr/bin/env bash
# End to end: typing into an edit of the real gallery window under Xvfb. A click gives the empty
# edit of `vesk-gallery --page input` the focus; xdotool types Latin and Cyrillic letters (and
# characters that CP1251 lacks, which arrive as they are); the screenshot shows the text with the
# caret at its end; "Выход" writes the edit's text into VESK_GALLERY_EDIT_FILE.
# Usage: gallery_typing.sh PATH/TO/vesk-gallery
# The screenshot of the typed text is kept as e2e-artifacts/gallery_typing.png.
set -euo pipefail
gallery=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
source "$(dirname "$0")/harness.sh"

export VESK_GALLERY_EDIT_FILE="$E2E_TMP/edit.txt"
unset VESK_DIALOG_SCRIPT
e2e_start_display 1280x800x24
for attempt in 1 2 3; do
  e2e_start_program "VESK gallery" "$gallery" --page input

  # Geometry inside the 1024 x 720 gallery window: the page's window at (22, 40), the empty edit
  # at (130, 140) in it, 330 x 28; "Выход" at (850, 496), 110 x 30.
  EDIT_LEFT=$((22 + 130)) EDIT_TOP=$((40 + 140)) EDIT_W=330 EDIT_H=28
  e2e_click $((EDIT_LEFT + 100)) $((EDIT_TOP + 14))
  # A slower pace than the harness's: xdotool maps each Cyrillic letter onto a spare key code for
  # the moment of its key press, and a slow (sanitizer) build may read the press after that.
  xdotool type --delay 80 "Иванов Ёж abc"
  sleep 0.3

  # The window's position on the display, to cut the edit out of screenshots of the root window.
  eval "$(xdotool getwindowgeometry --shell "$E2E_WINDOW")"
  crop="${EDIT_W}x${EDIT_H}+$((X + EDIT_LEFT))+$((Y + EDIT_TOP))"

  # Screenshots 100 ms apart catch the caret in both phases of its 300 ms blink: the pixels that
  # change between them are the caret's.
  caret=""
  last=1
  for i in 1 2 3 4 5 6; do
    shot=$(e2e_screenshot "typed-$i")
    convert "$shot" -crop "$crop" +repage "$E2E_TMP/edit-$i.png"
    if [ "$i" -gt 1 ]; then
      box=$(convert "$E2E_TMP/edit-1.png" "$E2E_TMP/edit-$i.png" -compose difference -composite \
        -threshold 10% -format "%@" info:)
      case "$box" in 0x0*|"") ;; *) caret=$box; last=$i; break ;; esac
    fi
    sleep 0.1
  done
  [ -n "$caret" ] || e2e_fail "the caret does not blink in the edit"
  # Of the two crops, the darker one in the caret's box shows the caret; the other one gives the
  # text's own extent.
  dark() { convert "$E2E_TMP/edit-$1.png" -crop "$caret" +repage -colorspace gray -format "%[fx:mean]" info:; }
  shown=1 hidden=$last
  if awk "BEGIN { exit !($(dark "$last") < $(dark 1)) }"; then shown=$last hidden=1; fi
  text_box=$(convert "$E2E_TMP/edit-$hidden.png" -crop $((EDIT_W - 8))x$((EDIT_H - 8))+4+4 +repage \
    -fuzz 30% -trim -format "%@" info:)
  caret_x=$(echo "$caret" | sed -E 's/^[0-9]+x[0-9]+\+([0-9]+)\+.*/\1/')
  text_right=$(echo "$text_box" | sed -E 's/^([0-9]+)x[0-9]+\+([0-9]+)\+.*/\1 \2/' | awk '{print $1 + $2 + 4}')
  echo "caret at x=$caret_x, text ends at x=$text_right (edit coordinates)"
  if [ "$caret_x" -lt $((text_right - 3)) ] || [ "$caret_x" -gt $((text_right + 6)) ]; then
    e2e_fail "the caret (x=$caret_x) is not at the end of the text (x=$text_right)"
  fi
  cp "$E2E_ARTIFACTS/typed-$shown.png" "$(dirname "$E2E_ARTIFACTS")/$E2E_NAME.png"

  # Characters outside CP1251 arrive as they are.
  e2e_type "中×"
  e2e_click $((22 + 850 + 55)) $((40 + 496 + 15))
  e2e_wait_exit 10 || e2e_fail "the gallery did not quit on \"Выход\""
  [ -f "$VESK_GALLERY_EDIT_FILE" ] || e2e_fail "the gallery wrote no edit text"
  got=$(cat "$VESK_GALLERY_EDIT_FILE")
  [ "$got" = "Иванов Ёж abc中×" ] && break
  # xdotool maps a Cyrillic letter onto a spare key only for the moment of its press and can lose
  # one on a loaded machine; a text that came out short is typed again in a new gallery.
  [ "$attempt" -lt 3 ] || e2e_fail "the edit holds \"$got\", expected \"Иванов Ёж abc中×\""
  echo "attempt $attempt: the edit holds \"$got\"; typing again"
  rm -f "$VESK_GALLERY_EDIT_FILE"
done
e2e_pass
