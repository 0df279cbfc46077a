#!/usr/bin/env bash
# End to end: one student enrolled and looked after in the program, without a Word list or the
# command line. The administrator on "Студенты" adds "Новикова Дарья" (no patronymic) to a group
# of the test's own: the login and password are shown once and the printable slip holds them;
# the new student is the highlighted row; the student logs in with them. Her telephones are
# corrected, she is given a new password, and the new one logs her in.
# Usage: staff_student_one.sh PATH/TO/vesk   (run under scripts/with-test-db)
set -euo pipefail
vesk_build=$(cd "$(dirname "$1")" && pwd)
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/student_lib.sh"
[ -n "${VESK_TEST_DB_PORT:-}" ] || e2e_fail "no test database: run it under scripts/with-test-db"

A=9721
enrolled() { db_value "SELECT GROUP_CONCAT(id_account) FROM group_struct WHERE id_group = $A AND id_account <> $A"; }
forget() {
  local ids
  ids=$(enrolled 2>/dev/null || true)
  [ -n "$ids" ] && [ "$ids" != "NULL" ] && db_root -e "DELETE FROM accounts_list WHERE id IN ($ids)" 2>/dev/null
  unseed_student $A
}
forget
trap 'forget; e2e_cleanup' EXIT
seed_student $A
db_root -e "UPDATE \`groups\` SET gname = '0-E2E-$A' WHERE id = $A" || e2e_fail "could not seed"  # the group shown first
prepare_app "$VESK_TEST_DB_PORT"
export HOME="$E2E_TMP/home"
mkdir -p "$HOME" "$E2E_TMP/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s"\n' "$E2E_TMP/opened" >"$E2E_TMP/bin/xdg-open"
chmod +x "$E2E_TMP/bin/xdg-open"
export PATH="$E2E_TMP/bin:$PATH"
export VESK_DEBUG=1 VESK_DIALOG_SCRIPT="$E2E_TMP/dialogs.script" VESK_DIALOG_RECORD="$E2E_TMP/dialogs.record"
e2e_start_display 1280x800x24

login() {
  e2e_start_program "ВЕСК РАВН" "$app/vesk"
  wait_for_log "^vesk: first frame shown"
  e2e_click 588 334; e2e_type "$1"
  e2e_click 588 364; e2e_type "$2"
  e2e_key Return
}
# The value after "$1: " in the last dialog that named it.
# (the record writes a line break as the two characters "\r").
told() { sed 's/\\r/\n/g; s/|/\n/g' "$VESK_DIALOG_RECORD" | grep "^$1: " | tail -1 | sed "s/^$1: //"; }
# The student logs in with $1/$2 and reaches the cabinet.
student_logs_in() {
  login "$1" "$2"
  wait_for_log "^vesk: cabinet: shown"
  quit_client
}

# --- The administrator enrols her and prints the slip. ---
printf '%s\n' OK >"$VESK_DIALOG_SCRIPT"
: >"$VESK_DIALOG_RECORD"
login admin admin2026
wait_for_log "^vesk: pages: "
sleep 0.5
e2e_click 464 89  # the tab "Студенты"
e2e_click $(e2e_wait_place "add")
e2e_click $(e2e_wait_place "studentNew/full_name")
e2e_type "Новикова Дарья"
e2e_click $(e2e_wait_place "studentNew/phones")
e2e_type "8-900-000-00-21"
shot staff-student-new
e2e_key Return
wait_for_log "^vesk: students: enrolled "
expect_dialog "Студент «Новикова Дарья» зачислен в группу «0-E2E-$A»."
LOGIN=$(told "Логин") PASSWORD=$(told "Пароль")
[ -n "$LOGIN" ] && [ -n "$PASSWORD" ] || e2e_fail "no login and password shown: $(cat "$VESK_DIALOG_RECORD")"
case "$LOGIN" in nd*) ;; *) e2e_fail "the login $LOGIN is not made of her initials" ;; esac
ID=$(enrolled)
[ "$(db_value "SELECT CONCAT(ai.last_name, '|', ai.first_name, '|', ai.middle_name, '|', ai.phones, '|', al.aname)
  FROM accounts_info ai JOIN accounts_list al ON al.id = ai.id_account WHERE al.id = $ID")" = "Новикова|Дарья||8-900-000-00-21|$LOGIN" ] ||
  e2e_fail "the student was not stored as typed"
# The slip the opener was given holds the login and the password.
for i in $(seq 100); do [ -s "$E2E_TMP/opened" ] && break; sleep 0.1; done
/usr/bin/python3 - "$(head -1 "$E2E_TMP/opened")" "$LOGIN" "$PASSWORD" <<'PY' || e2e_fail "the slip"
import sys, docx
path, login, password = sys.argv[1:]
text = "\n".join(p.text for p in docx.Document(path).paragraphs)
assert "Новикова Дарья" in text and "Логин: " + login in text and "Пароль: " + password in text, text
PY
# She is the highlighted row: her telephones are corrected at once.
e2e_click $(e2e_wait_place "edit")
e2e_click $(e2e_wait_place "studentData/phones")
e2e_key End; e2e_type "5"
e2e_key Return
wait_for_log "^vesk: students: data $ID saved"
[ "$(db_value "SELECT phones FROM accounts_info WHERE id_account = $ID")" = "8-900-000-00-215" ] ||
  e2e_fail "the telephones were not corrected"
quit_client

student_logs_in "$LOGIN" "$PASSWORD"

# --- A new password: asked, shown once (no slip this time), and it is the one that works. ---
printf '%s\n' OK Cancel >"$VESK_DIALOG_SCRIPT"
: >"$VESK_DIALOG_RECORD"
login admin admin2026
wait_for_log "^vesk: pages: "
sleep 0.5
e2e_click 464 89
e2e_click $(e2e_wait_place "row1")  # Новикова sorts before the seeded student
e2e_click $(e2e_wait_place "password")
expect_dialog "Студенту Новикова Дарья выдан новый пароль."
NEW_PASSWORD=$(told "Пароль")
[ -n "$NEW_PASSWORD" ] && [ "$NEW_PASSWORD" != "$PASSWORD" ] || e2e_fail "no new password shown"
quit_client
student_logs_in "$LOGIN" "$NEW_PASSWORD"
e2e_pass
