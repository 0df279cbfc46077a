#!/usr/bin/env bash
# End to end: the director of the centre ("VESKDIR") on the "Студенты" page of the real client
# under Xvfb against the private test database, then the student in the cabinet. The director
# clears the student's testing of a debt discipline's test (three attempts used), sets a mark on
# that discipline by a double click and empties it again; the student then finds the discipline
# among the debts, starts that test as attempt 1 and passes it, and the mark fills the emptied
# row. Each step is checked in the database.
# Usage: staff_director.sh PATH/TO/vesk   (run under scripts/with-test-db)
set -euo pipefail
vesk_build=$(cd "$(dirname "$1")" && pwd)
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/student_lib.sh"
[ -n "${VESK_TEST_DB_PORT:-}" ] || e2e_fail "no test database: run it under scripts/with-test-db"

A=9501
D3=$((A * 10 + 3))        # discipline_to "Экономическая теория", session 1, no mark: a debt
T1=$((A * 10 + 1)) T2=$((A * 10 + 2))
T2_TO=$((A * 10 + 5))     # test_to of T2 in D3
unseed_student $A
trap 'unseed_student $A; e2e_cleanup' EXIT
seed_student $A
# The group sorts first in the page's group combo, which shows the first group; the three used
# attempts of T2 drew question sets.
db_root -e "UPDATE \`groups\` SET gname = '0-E2E-$A' WHERE id = $A;
  INSERT INTO test_quests_to(id_test_quests, id_account, try_num) VALUES
    ($((T2 * 100 + 11)), $A, 1), ($((T2 * 100 + 21)), $A, 1), ($((T2 * 100 + 12)), $A, 2), ($((T2 * 100 + 22)), $A, 3)"
prepare_app "$VESK_TEST_DB_PORT"
# SDL reads the presses of a double click when the program takes its events: on a loaded machine
# they may be read more than the usual half second apart.
export SDL_MOUSE_DOUBLE_CLICK_TIME=1500
export VESK_DEBUG=1 VESK_DIALOG_SCRIPT="$E2E_TMP/dialogs.script" VESK_DIALOG_RECORD="$E2E_TMP/dialogs.record"
e2e_start_display 1280x800x24
FINISH=(826 628)  # "Завершить тест" of the test window

clear_place() { e2e_wait_place "marks/clear"; }

# --- The director. ---
printf '%s\n' OK >"$VESK_DIALOG_SCRIPT"  # the confirmation of the clearing
: >"$VESK_DIALOG_RECORD"
e2e_start_program "ВЕСК РАВН" "$app/vesk"
wait_for_log "^vesk: first frame shown"
e2e_click 588 334; e2e_type direktor
e2e_click 588 364; e2e_type direktor2026
e2e_key Return
wait_for_log "^vesk: pages: Студенты"
# No student is highlighted yet: the marks are empty until the click lists the student's.
wait_for_log "^vesk: marks: list"
grep -q "^vesk: marks: row" "$E2E_ARTIFACTS/program.log" && e2e_fail "marks listed before a student was chosen"
show_student_marks 272 185  # the group's one student
wait_for_log "^vesk: marks: row [0-9]* $D3 $T2 3 -\$"
sleep 0.5
shot staff-marks-director

# Clear the testing of T2 in D3: the attempts count 0, the sets of the test are gone.
e2e_click $(marks_place $D3 $T2)
e2e_click $(clear_place)
expect_dialog 'Удалить информацию о тестировании\n\rпо предмету "Экономическая теория"?'
db_becomes "0,0,0" "SELECT GROUP_CONCAT(try_num) FROM log_test_passing WHERE id_account=$A AND id_test=$T2"
[ "$(db_value "SELECT COUNT(*) FROM test_quests_to tqt JOIN test_quests tq ON tq.id = tqt.id_test_quests
                WHERE tqt.id_account=$A AND tq.id_test=$T2")" = 0 ] || e2e_fail "the question sets of T2 stayed"
wait_for_log "^vesk: marks: row [0-9]* $D3 $T2 0 -\$"

# A mark for D3 by a double click on its row, then emptied: the row stays with NULL.
double_click $(marks_place $D3 $T1)
e2e_type 4
shot staff-edit-mark
e2e_key Return
db_becomes "4" "SELECT GROUP_CONCAT(IFNULL(mark, 'NULL')) FROM marks WHERE id_account=$A AND id_discipline_to=$D3"
wait_for_log "^vesk: marks: row [0-9]* $D3 $T1 - 4\$"
double_click $(marks_place $D3 $T1)
e2e_key End BackSpace BackSpace
e2e_key Return
db_becomes "NULL" "SELECT GROUP_CONCAT(IFNULL(mark, 'NULL')) FROM marks WHERE id_account=$A AND id_discipline_to=$D3"
[ "$(grep -c "^message|" "$VESK_DIALOG_RECORD")" = 1 ] || e2e_fail "a message besides the confirmation: $(cat "$VESK_DIALOG_RECORD")"
quit_client

# --- The student: the discipline is a debt again, its test starts as attempt 1. ---
start_as_student $A
debts=$(grep "^vesk: cabinet: debts row " "$E2E_ARTIFACTS/program.log")
[ "$debts" = "vesk: cabinet: debts row 1 1|Экономическая теория|экзамен|+" ] ||
  e2e_fail "the debts page lists: $debts"
e2e_click $(tab_place 3)
double_click $(row_place debt-tests 2)
expect_dialog "Попытка №1 из 3."
wait_for_log "^vesk: test: started $T2_TO attempt 1"
sleep 0.5
chosen=""
while read -r question answer x y; do
  if [ "$(db_value "SELECT is_true FROM tq_answers WHERE id=$answer")" = 1 ]; then
    e2e_click "$x" "$y"
    chosen="$chosen $answer"
  fi
done < <(answer_places)
[ -n "$chosen" ] || e2e_fail "no answer was in view"
e2e_click "${FINISH[@]}"
wait_for_log "^vesk: test: finished"
read -r score mark <<<"$(expected_score $A $T2 1 "$chosen")"
[ "$mark" -ge 3 ] || e2e_fail "every right answer scored $score"
expect_dialog "что эквивалентно оценке \"$mark\""
# The passing mark went into the emptied row, not into a result file.
db_becomes "$mark" "SELECT GROUP_CONCAT(IFNULL(mark, 'NULL')) FROM marks WHERE id_account=$A AND id_discipline_to=$D3"
grep -q "^vesk: test: \(mark not saved\|result file\)" "$E2E_ARTIFACTS/program.log" &&
  e2e_fail "the mark was not saved: $(grep '^vesk: test:' "$E2E_ARTIFACTS/program.log")"
[ "$(db_value "SELECT GROUP_CONCAT(try_num ORDER BY try_num) FROM log_test_passing WHERE id_account=$A AND id_test=$T2")" = "0,0,0,1" ] ||
  e2e_fail "the attempt's log rows: $(db_value "SELECT GROUP_CONCAT(try_num) FROM log_test_passing WHERE id_account=$A AND id_test=$T2")"
quit_client
e2e_pass
