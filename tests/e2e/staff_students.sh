#!/usr/bin/env bash
# End to end: the administrator on the "Студенты" page of the real client under Xvfb against
# the private test database, driven by xdotool. Blocks a student with a reason, and that
# student's login then shows the reason; unblocks; moves a student to another group; creates a
# group, which becomes the one shown. Each step is checked in the database. Screenshots of the staff pages are saved into
# $E2E_SHOTS when it is set (docs/screenshots).
# Usage: staff_students.sh PATH/TO/vesk   (run under scripts/with-test-db)
set -euo pipefail
vesk_build=$(cd "$(dirname "$1")" && pwd)
source "$(dirname "$0")/harness.sh"

[ -n "${VESK_TEST_DB_PORT:-}" ] ||
  e2e_fail "no test database: run it under scripts/with-test-db (./test does), which sets VESK_TEST_DB_PORT"

app="$E2E_TMP/app"
mkdir -p "$app"
cp "$vesk_build/vesk" "$app/"
cp -r "$vesk_build/Img" "$vesk_build/fonts.conf" "$app/"
export VESK_DEBUG=1 VESK_DIALOG_SCRIPT="$E2E_TMP/dialogs.script" VESK_DIALOG_RECORD="$E2E_TMP/dialogs.record"
: >"$VESK_DIALOG_SCRIPT"
printf '[Main]\r\nServer=127.0.0.1\r\nPort=%s\r\nSslCa=%s\r\n' "$VESK_TEST_DB_PORT" "$VESK_TEST_DB_CA" >"$app/main.ini"
e2e_start_display 1280x800x24

sql() { mariadb --no-defaults --socket="$VESK_TEST_DB_SOCKET" -uroot -N -B ravn -e "$1"; }
# Waits up to 15 s for the query $2 to give $1 (a write of the program lands after its dialog
# closes, later on a busy machine); false when it never does.
sql_becomes() {
  local i
  for i in $(seq 150); do
    [ "$(sql "$2")" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# The form (1024 x 720) lies at (128, 40) of the display; coordinates below are the form's.
TAB_FACULTIES=(100 89); TAB_STUDENTS=(464 89); TAB_DISCIPLINES=(549 89); TAB_TESTS=(622 89); TAB_IMPORT=(680 89)
BTN_MOVE=(277 123); BTN_LOCK=(333 123)
ROW_Y0=185  # first student row; rows are 25 apart
shot() {  # name: a page for the README, when asked for
  [ -n "${E2E_SHOTS:-}" ] || return 0
  import -window "$E2E_WINDOW" "$E2E_SHOTS/$1.png"
}

wait_for_log() {
  for _ in $(seq 100); do
    grep -q -- "$1" "$E2E_ARTIFACTS/program.log" && return 0
    sleep 0.1
  done
  e2e_fail "the program never said \"$1\""
}
start_client() {
  : >"$VESK_DIALOG_RECORD"
  e2e_start_program "ВЕСК РАВН" "$app/vesk"
  wait_for_log "^vesk: first frame shown"
}
log_in() {  # login password
  e2e_click 588 334; e2e_type "$1"
  e2e_click 588 364; e2e_type "$2"
  e2e_key Return
  sleep 1.5
}
quit_client() {
  kill "$E2E_PROGRAM_PID" 2>/dev/null || true
  wait "$E2E_PROGRAM_PID" 2>/dev/null || true
}
row() { echo $((ROW_Y0 + 25 * $1)); }  # y of student row n (0-based) of the group shown

# What an earlier run that stopped halfway may have left: the test's group, the block, the move.
sql "update group_struct set id_group = 2 where id_account = 102; delete from \`groups\` where gname = 'ЯЯ-e2e';
     update accounts_list set is_active = 1, lock_cause = NULL where aname = 'st1026'"

start_client
log_in admin admin2026
wait_for_log "^vesk: pages: "
shot staff-faculties
e2e_click "${TAB_STUDENTS[@]}"
sleep 0.5
shot staff-students

# Block the first student of the group shown (МО-242: Воробьёва, st1026) with a reason.
e2e_click 272 "$(row 0)"
e2e_click "${BTN_LOCK[@]}"
e2e_click 454 356; e2e_type "Причина e2e"
e2e_screenshot block >/dev/null
e2e_click 514 428
sleep 0.5
sql_becomes "0|Причина e2e" "select concat(is_active, '|', lock_cause) from accounts_list where aname = 'st1026'" ||
  e2e_fail "not blocked: $(sql "select is_active, lock_cause from accounts_list where aname = 'st1026'")"
shot staff-students-blocked
quit_client

# The student's login now names the reason.
start_client
log_in st1026 stud2026
wait_for_log "^vesk: login: AUTH_"
grep -qF 'Причина блокировки:\rПричина e2e' "$VESK_DIALOG_RECORD" ||
  e2e_fail "the login did not show the reason: $(cat "$VESK_DIALOG_RECORD")"
quit_client

# Unblock (no dialog), then move the second student (Ёлкина) to "ЭП-241".
start_client
log_in admin admin2026
e2e_click "${TAB_STUDENTS[@]}"
e2e_click 272 "$(row 0)"
e2e_click "${BTN_LOCK[@]}"
sleep 0.5
sql_becomes "1|NULL" "select concat(is_active, '|', ifnull(lock_cause, 'NULL')) from accounts_list where aname = 'st1026'" ||
  e2e_fail "not unblocked"
e2e_click 272 "$(row 1)"
e2e_click "${BTN_MOVE[@]}"
e2e_click 566 360       # the group combo
e2e_screenshot move-drop >/dev/null
e2e_click 566 399       # second item: ЭП-241
sleep 0.3
e2e_screenshot move >/dev/null
e2e_click 534 428
sleep 0.5
sql_becomes "ЭП-241" "select g.gname from group_struct gs join \`groups\` g on g.id = gs.id_group where gs.id_account = 102" ||
  e2e_fail "not moved: $(sql "select id_group from group_struct where id_account = 102")"

# A new group: speciality (first item of the drop-down), number, start date.
e2e_click $(e2e_wait_place "create-group")
e2e_click 550 308       # the speciality combo
e2e_screenshot new-group-drop >/dev/null
e2e_click 550 328       # its first item
sleep 0.3
e2e_click 560 350; e2e_click 560 350; e2e_type "ЯЯ-e2e"
e2e_click 560 390; e2e_type "01.09.2025"
e2e_screenshot new-group >/dev/null
e2e_click 544 448       # OK
sleep 0.5
sql_becomes "2025-09-01" "select cdate from \`groups\` where gname = 'ЯЯ-e2e' and id_faculty in (2, 3)" ||
  e2e_fail "the group was not created: $(sql "select * from groups")"
# The new group is the one shown.
wait_for_log "^vesk: students: group $(sql "select id from \`groups\` where gname = 'ЯЯ-e2e'") shown"

if [ -n "${E2E_SHOTS:-}" ]; then
  for tab in DISCIPLINES TESTS IMPORT; do
    ref="TAB_$tab[@]"
    e2e_click "${!ref}"
    sleep 0.5
    shot "staff-$(echo "$tab" | tr 'A-Z' 'a-z')"
  done
fi
quit_client

# Leave the shared test database as it was.
sql "update group_struct set id_group = 2 where id_account = 102; delete from \`groups\` where gname = 'ЯЯ-e2e'"
e2e_pass
