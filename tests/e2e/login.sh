#!/usr/bin/env bash
# End to end: the real client under Xvfb against the private test database, driven by xdotool.
# Wrong password, unknown name and a blocked account each show their message; every role logs
# in and gets exactly its pages (some by Enter in the password edit instead of "Вход"); after the
# real message box of a wrong password the password edit takes the keys with no click;
# "Отмена" and Escape end the program; without a server the login window says so in red and
# has no "Вход" button.
# Usage: login.sh PATH/TO/vesk   (run under scripts/with-test-db, which sets VESK_TEST_DB_PORT)
# Without a test database it fails: a login test that logs nobody in has tested nothing.
set -euo pipefail
vesk_build=$(cd "$(dirname "$1")" && pwd)
source "$(dirname "$0")/harness.sh"

[ -n "${VESK_TEST_DB_PORT:-}" ] ||
  e2e_fail "no test database: run it under scripts/with-test-db (./test does), which sets VESK_TEST_DB_PORT"

# The program reads main.ini beside itself: run a copy in a folder of our own.
app="$E2E_TMP/app"
mkdir -p "$app"
cp "$vesk_build/vesk" "$app/"
cp -r "$vesk_build/Img" "$vesk_build/fonts.conf" "$app/"
export VESK_DEBUG=1 VESK_DIALOG_SCRIPT="$E2E_TMP/dialogs.script" VESK_DIALOG_RECORD="$E2E_TMP/dialogs.record"
: >"$VESK_DIALOG_SCRIPT"
e2e_start_display 1280x800x24

# Geometry of the login window inside the 1024 x 720 form (window at 312, 260).
LOGIN_EDIT=(588 334)
PASSWORD_EDIT=(588 364)
LOGIN_BUTTON=(528 420)
CANCEL_BUTTON=(624 420)

start_client() {  # port
  printf '[Main]\r\nServer=127.0.0.1\r\nPort=%s\r\nSslCa=%s\r\n' "$1" "$VESK_TEST_DB_CA" >"$app/main.ini"
  : >"$VESK_DIALOG_RECORD"
  e2e_start_program "ВЕСК РАВН" "$app/vesk"
  # Input only once the program runs its event loop: on a busy machine the window may be up
  # while the program still opens its connection.
  wait_for_log "^vesk: first frame shown"
}

log_in() {  # login password [button|enter]
  e2e_click "${LOGIN_EDIT[@]}"
  e2e_type "$1"
  e2e_click "${PASSWORD_EDIT[@]}"
  e2e_type "$2"
  if [ "${3:-button}" = enter ]; then e2e_key Return; else e2e_click "${LOGIN_BUTTON[@]}"; fi
  sleep 0.5
}

wait_for_log() {  # pattern
  for _ in $(seq 100); do
    grep -q -- "$1" "$E2E_ARTIFACTS/program.log" && return 0
    sleep 0.1
  done
  e2e_fail "the program never said \"$1\"; it said: $(cat "$E2E_ARTIFACTS/program.log")"
}

quit_client() {
  kill "$E2E_PROGRAM_PID" 2>/dev/null || true
  wait "$E2E_PROGRAM_PID" 2>/dev/null || true
}

# Failed logins: the message, the window stays, the program goes on.
while IFS='|' read -r login password message; do
  start_client "$VESK_TEST_DB_PORT"
  log_in "$login" "$password"
  wait_for_log "^vesk: login: AUTH_"
  grep -qF "$message" "$VESK_DIALOG_RECORD" ||
    e2e_fail "login $login: expected the message \"$message\", dialogs shown: $(cat "$VESK_DIALOG_RECORD")"
  e2e_running || e2e_fail "login $login: the program ended after a failed login"
  quit_client
done <<'CASES'
admin|wrong-password|Неверный пароль!
nobody-here|anything|Не найден пользователь с таким именем!
st1008|stud2026|Пользователь заблокирован!\rПричина блокировки:\r
CASES

# Each role sees exactly its pages.
while IFS='|' read -r how login password role pages; do
  start_client "$VESK_TEST_DB_PORT"
  log_in "$login" "$password" "$how"
  wait_for_log "^vesk: login: $role\$"
  wait_for_log "^vesk: pages: "
  actual=$(grep "^vesk: pages: " "$E2E_ARTIFACTS/program.log" | head -n 1 | sed 's/^vesk: pages: //')
  [ "$actual" = "$pages" ] || e2e_fail "role $role: pages \"$actual\", expected \"$pages\""
  [ "$role" != ADM ] || e2e_screenshot main-screen-adm >/dev/null
  quit_client
done <<'CASES'
enter|admin|admin2026|ADM|Факультеты и специальности | Студенты | Дисциплины | Тесты | Импорт | Ход тестирования
button|metodist|metod2026|MET|Факультеты и специальности | Студенты | Дисциплины | Тесты | Ход тестирования
button|direktor|direktor2026|VESKDIR|Студенты | Дисциплины | Тесты | Ход тестирования
button|konsultant|konsultant26|CON|Студенты | Ход тестирования
enter|ST1001|stud2026|STU|Дисциплины | Текущая сессия | Академическая задолженность
CASES

# A wrong password answered by the real message box (a window of its own, X's focus with it):
# Enter closes the box, and the password edit takes the keys at once, with no click on it; the
# right password and Enter log in.
unset VESK_DIALOG_SCRIPT
start_client "$VESK_TEST_DB_PORT"
log_in admin wrong-password enter
wait_for_log "^vesk: login: AUTH_"
box=""
for _ in $(seq 50); do
  box=$(xdotool search --onlyvisible --pid "$E2E_PROGRAM_PID" 2>/dev/null | grep -vx "$E2E_WINDOW" | head -n 1) || true
  [ -n "$box" ] && break
  sleep 0.1
done
[ -n "$box" ] || e2e_fail "no message box for the wrong password"
sleep 0.3
e2e_key Return
sleep 0.5
xdotool search --onlyvisible --pid "$E2E_PROGRAM_PID" 2>/dev/null | grep -qvx "$E2E_WINDOW" && e2e_fail "Enter left the message box open"
xdotool key --delay 30 --repeat 14 BackSpace
e2e_type admin2026
e2e_key Return
for _ in $(seq 100); do
  grep -q "^vesk: login: ADM$" "$E2E_ARTIFACTS/program.log" && break
  sleep 0.1
done
grep -q "^vesk: login: ADM$" "$E2E_ARTIFACTS/program.log" ||
  e2e_fail "the password typed after the message box did not reach the password edit: $(cat "$E2E_ARTIFACTS/program.log")"
quit_client
export VESK_DIALOG_SCRIPT="$E2E_TMP/dialogs.script"

# "Отмена" ends the program, and so does Escape in an edit.
start_client "$VESK_TEST_DB_PORT"
e2e_click "${CANCEL_BUTTON[@]}"
e2e_wait_exit 10 || e2e_fail "the program is still running after \"Отмена\""
start_client "$VESK_TEST_DB_PORT"
e2e_click "${PASSWORD_EDIT[@]}"
e2e_key Escape
e2e_wait_exit 10 || e2e_fail "the program is still running after Escape"

# No server: red status, no "Вход" button.
free_port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
start_client "$free_port"
wait_for_log "^vesk: login: нет соединения с сервером"
sleep 0.5
shot=$(e2e_screenshot no-server)
# The window's origin on the 1280 x 800 display is (128, 40); the green button would sit here.
pixel=$(e2e_pixel "$shot" $((128 + LOGIN_BUTTON[0])) $((40 + LOGIN_BUTTON[1])))
IFS=, read -r red green blue <<<"$pixel"
if [ "$green" -gt 100 ] && [ "$red" -lt 60 ]; then e2e_fail "the \"Вход\" button is still shown ($pixel)"; fi
quit_client

e2e_pass
