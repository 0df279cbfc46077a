#!/usr/bin/env bash
# End to end: the plan and the faculties corrected in the program, without SQL. A plan row whose
# kind of assessment an import did not know ("дифзачёт", stored as none) is given "экзамен" by
# the methodologist on "Дисциплины"; a new plan row is added and deleted again; a row with a
# student's mark is not deleted and says why. The administrator adds a faculty on "Факультеты
# и специальности" and renames it.
# Usage: staff_plan_edit.sh PATH/TO/vesk   (run under scripts/with-test-db)
set -euo pipefail
vesk_build=$(cd "$(dirname "$1")" && pwd)
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/student_lib.sh"
[ -n "${VESK_TEST_DB_PORT:-}" ] || e2e_fail "no test database: run it under scripts/with-test-db"

A=9731
FACULTY="0 Факультет e2e $A"
forget() {
  db_root -e "DELETE FROM faculties WHERE fname LIKE '$FACULTY%'; DELETE FROM discipline_to WHERE id_faculty = $A AND id > $((A * 10 + 4))" 2>/dev/null || true
  unseed_student $A
}
forget
trap 'forget; e2e_cleanup' EXIT
seed_student $A
# The student's plan is a speciality that sorts first on "Дисциплины"; its row 10A+3 has the
# kind of assessment an import writes for a word it does not know.
db_root -e "UPDATE faculties SET id_parent = (SELECT MIN(f.id) FROM (SELECT id FROM faculties WHERE id_parent IS NULL AND id <> $A) f),
    fname = '0 Специальность e2e $A' WHERE id = $A;
  UPDATE discipline_to SET id_mark_type = 0 WHERE id = $((A * 10 + 3));" || e2e_fail "could not seed"
prepare_app "$VESK_TEST_DB_PORT"
export VESK_DEBUG=1 VESK_DIALOG_SCRIPT="$E2E_TMP/dialogs.script" VESK_DIALOG_RECORD="$E2E_TMP/dialogs.record"
e2e_start_display 1280x800x24

login() {
  e2e_start_program "ВЕСК РАВН" "$app/vesk"
  wait_for_log "^vesk: first frame shown"
  e2e_click 588 334; e2e_type "$1"
  e2e_click 588 364; e2e_type "$2"
  e2e_key Return
}
# Opens the drop-down of combo box $1 and clicks its item $2 (1-based; items 19 pixels apart).
choose() {
  local x y
  read -r x y <<<"$(e2e_wait_place "$1")"
  e2e_click "$x" "$y"
  sleep 0.3
  e2e_click "$x" $((y + 20 + 19 * ($2 - 1)))
  sleep 0.3
}

# --- The methodologist corrects the plan. ---
printf '%s\n' OK OK OK >"$VESK_DIALOG_SCRIPT"
: >"$VESK_DIALOG_RECORD"
login metodist metod2026
wait_for_log "^vesk: pages: .*Дисциплины"
sleep 0.5
e2e_click 549 89  # the tab "Дисциплины"
# Session 1: "История России" (10A+4), "Экономическая теория" (10A+3); session 2 follows.
e2e_click $(e2e_wait_place "plan/row2")
e2e_click $(e2e_wait_place "plan/plan-edit")
e2e_wait_place "planRow/mark_type" >/dev/null
choose "planRow/mark_type" 2  # экзамен
shot staff-plan-row
e2e_click $(e2e_wait_place "planRow/ok")
wait_for_log "^vesk: plan: row $((A * 10 + 3)) saved"
[ "$(db_value "SELECT id_mark_type FROM discipline_to WHERE id = $((A * 10 + 3))")" = 2 ] ||
  e2e_fail "the kind of assessment was not stored"

# A new row: the first discipline, session 3, "зачет"; then it goes again.
e2e_click $(e2e_wait_place "plan/plan-add")
choose "planRow/discipline" 1
e2e_click $(e2e_wait_place "planRow/session"); e2e_type 3
choose "planRow/mark_type" 1
e2e_click $(e2e_wait_place "planRow/ok")
wait_for_log "^vesk: plan: row [0-9]* saved"
NEW=$(db_value "SELECT MAX(id) FROM discipline_to WHERE id_faculty = $A AND session = 3 AND id_mark_type = 1")
[ -n "$NEW" ] && [ "$NEW" != NULL ] || e2e_fail "the new plan row was not stored"
e2e_click $(e2e_wait_place "plan/plan-delete")  # the new row is the highlighted one
wait_for_log "^vesk: plan: row $NEW deleted"
[ "$(db_value "SELECT COUNT(*) FROM discipline_to WHERE id = $NEW")" = 0 ] || e2e_fail "the new row was not deleted"

# "Информатика" (session 2, the fourth row) has a mark: it stays, and the user is told why.
e2e_click $(e2e_wait_place "plan/row4")
e2e_click $(e2e_wait_place "plan/plan-delete")
expect_dialog "Строка плана не удалена: по ней есть оценки студентов (1)"
[ "$(db_value "SELECT COUNT(*) FROM discipline_to WHERE id = $((A * 10 + 2))")" = 1 ] || e2e_fail "a row with a mark was deleted"
quit_client

# --- The administrator adds a faculty and renames it. ---
: >"$VESK_DIALOG_RECORD"
login admin admin2026
wait_for_log "^vesk: pages: "
e2e_click $(e2e_wait_place "faculties/add")
e2e_click $(e2e_wait_place "facultyRow/fname"); e2e_type "$FACULTY"
e2e_click $(e2e_wait_place "facultyRow/ok")
wait_for_log "^vesk: faculties: [0-9]* saved"
ID=$(db_value "SELECT id FROM faculties WHERE fname = '$FACULTY' AND id_parent IS NULL")
[ -n "$ID" ] || e2e_fail "the faculty was not stored"
e2e_click $(e2e_wait_place "faculties/edit")  # the new faculty is the highlighted row
e2e_click $(e2e_wait_place "facultyRow/fname"); e2e_key End; e2e_type " (2)"
e2e_click $(e2e_wait_place "facultyRow/ok")
db_becomes "$FACULTY (2)" "SELECT fname FROM faculties WHERE id = $ID"
quit_client
e2e_pass
