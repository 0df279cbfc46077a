#!/usr/bin/env bash
# End to end: the window's scale. On a 2560 x 1600 display the client opens at 2 (the largest
# step at which 1024 x 720 fits), main.ini's Scale=1.5 fixes it at 1.5; Ctrl+Plus makes it 1.75
# and keeps the choice in the user's state folder, which the next start takes before main.ini;
# Ctrl+Minus and Ctrl+0 (back to main.ini's, the choice forgotten) follow; sized from outside to
# the whole display the window takes the scale that fits it, and a click lands on the logical
# place in the frame centred there ("Отмена" ends the program).
# Usage: scale_keys.sh PATH/TO/vesk   (under scripts/with-test-db)
set -euo pipefail
vesk_build=$(cd "$(dirname "$1")" && pwd)
source "$(dirname "$0")/harness.sh"
[ -n "${VESK_TEST_DB_PORT:-}" ] || e2e_fail "no test database: run it under scripts/with-test-db"

app="$E2E_TMP/app"
mkdir -p "$app"
cp "$vesk_build/vesk" "$app/"
cp -r "$vesk_build/Img" "$vesk_build/fonts.conf" "$app/"
export VESK_DEBUG=1
e2e_start_display 2560x1600x24
CANCEL_BUTTON=(624 420)
kept="$XDG_STATE_HOME/vesk/scale"

start_client() {  # [Scale= value]
  printf '[Main]\r\nServer=127.0.0.1\r\nPort=%s\r\nSslCa=%s\r\nScale=%s\r\n' "$VESK_TEST_DB_PORT" "$VESK_TEST_DB_CA" \
    "${1:-}" >"$app/main.ini"
  e2e_start_program "ВЕСК РАВН" "$app/vesk"
  for _ in $(seq 100); do
    grep -q "^vesk: first frame shown" "$E2E_ARTIFACTS/program.log" && return 0
    sleep 0.1
  done
  e2e_fail "no first frame: $(cat "$E2E_ARTIFACTS/program.log")"
}

expect_size() {  # width height
  local size i
  for i in $(seq 30); do
    size=$(xdotool getwindowgeometry "$E2E_WINDOW" | awk '/Geometry:/ { print $2 }')
    [ "$size" = "$1x$2" ] && return 0
    sleep 0.1
  done
  e2e_fail "the window is $size, expected $1x$2"
}

quit_client() {
  kill "$E2E_PROGRAM_PID" 2>/dev/null || true
  wait "$E2E_PROGRAM_PID" 2>/dev/null || true
}

start_client
expect_size 2048 1440
quit_client

start_client 1.5
expect_size 1536 1080
e2e_key ctrl+plus
expect_size 1792 1260
[ "$(cat "$kept")" = 1.75 ] || e2e_fail "the choice kept is \"$(cat "$kept")\", not 1.75"
quit_client

# The user's choice comes before main.ini's.
start_client 1.5
expect_size 1792 1260
e2e_key ctrl+minus
expect_size 1536 1080
e2e_key ctrl+minus
expect_size 1280 900
e2e_key ctrl+0
expect_size 1536 1080
[ ! -e "$kept" ] || e2e_fail "Ctrl+0 left the choice $(cat "$kept")"

# Sized from outside (as a window manager maximises it) to the whole display, the window takes
# the scale that fits it, 2, the frame centred; a click there reaches the logical place.
xdotool windowsize "$E2E_WINDOW" 2560 1600
for _ in $(seq 50); do
  grep -q "^vesk: scale: 2.0" "$E2E_ARTIFACTS/program.log" && break
  sleep 0.1
done
grep -q "^vesk: scale: 2.0" "$E2E_ARTIFACTS/program.log" || e2e_fail "the scale did not follow the new size"
sleep 0.5
e2e_screenshot resized >/dev/null
xdotool mousemove --window "$E2E_WINDOW" $(((2560 - 2048) / 2 + CANCEL_BUTTON[0] * 2)) \
  $(((1600 - 1440) / 2 + CANCEL_BUTTON[1] * 2)) click 1
for _ in $(seq 50); do
  kill -0 "$E2E_PROGRAM_PID" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$E2E_PROGRAM_PID" 2>/dev/null && e2e_fail "\"Отмена\" in the resized window did not end the program"
e2e_pass
