#!/usr/bin/env bash
# End to end: pasting through the real X clipboard under Xvfb. Another client holds the clipboard
# with five megabytes of UTF-8 text on one line, starting with characters that CP1251 lacks; Ctrl+V
# in the gallery's edit takes the first 32767 characters, every one of them as it is, and the edit
# stays responsive (it takes a typed character and the program quits when asked).
# Usage: gallery_paste.sh PATH/TO/vesk-gallery
set -euo pipefail
gallery=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/harness.sh"

export VESK_GALLERY_EDIT_FILE="$E2E_TMP/edit.txt"
unset VESK_DIALOG_SCRIPT
e2e_start_display 1280x800x24
e2e_start_program "VESK gallery" "$gallery" --page input

# The clipboard: "中€Ж" then x to five megabytes, a line break, a second line.
/usr/bin/python3 - "$E2E_TMP/clipboard.txt" <<'PY'
import sys
open(sys.argv[1], "wb").write(("中€Ж" + "x" * (5 << 20) + "\nsecond line").encode())
PY
/usr/bin/python3 "$here/clipboard_owner.py" "$E2E_TMP/clipboard.txt" >"$E2E_TMP/owner.log" 2>&1 &
E2E_PIDS+=($!)
for _ in $(seq 100); do grep -q ready "$E2E_TMP/owner.log" && break; sleep 0.1; done
grep -q ready "$E2E_TMP/owner.log" || e2e_fail "no clipboard owner: $(cat "$E2E_TMP/owner.log")"

# The empty edit at (152, 180) of the window, then "Выход" at (927, 551).
e2e_click 250 194
e2e_key ctrl+v
sleep 1
e2e_type "!"
e2e_screenshot pasted >/dev/null
e2e_click 927 551
e2e_wait_exit 20 || e2e_fail "the gallery did not quit after the paste"
[ -f "$VESK_GALLERY_EDIT_FILE" ] || e2e_fail "the gallery wrote no edit text"
/usr/bin/python3 - "$VESK_GALLERY_EDIT_FILE" <<'PY' || e2e_fail "the edit does not hold the bounded paste"
import sys
got = open(sys.argv[1], encoding="utf-8").read()
want = "中€Ж" + "x" * (32767 - 3) + "!"
if got != want:
    print(f"got {len(got)} characters starting {got[:8]!r} ending {got[-4:]!r}", file=sys.stderr)
    sys.exit(1)
PY
e2e_pass
