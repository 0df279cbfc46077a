#!/usr/bin/env bash
# End to end: a methodologist corrects a test's key in the program and regrades it at once, as a
# new member of staff would, without SQL. A student took the test once (question 1.1 right,
# question 2.1 answered "b", wrong by the key then: 50, mark 3). On "Тесты" the methodologist
# opens "Правка теста", sets the time and the attempts, corrects a question's text, makes "b" of
# question 2.1 right and "a" wrong (the first change is not regraded at once, the second is, with
# both answers named), and the student's mark becomes what the scoring model here says (5).
# Removing an answer of a question in the attempt is refused with the reason; an answer added
# to a question no attempt drew is stored, and so are a new question and a picture.
# Usage: staff_test_edit.sh PATH/TO/vesk   (run under scripts/with-test-db)
set -euo pipefail
vesk_build=$(cd "$(dirname "$1")" && pwd)
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/student_lib.sh"
[ -n "${VESK_TEST_DB_PORT:-}" ] || e2e_fail "no test database: run it under scripts/with-test-db"

A=9711
D1=$((A * 10 + 1)) T1=$((A * 10 + 1)) T1_TO=$((A * 10 + 1))
Q11=$((T1 * 100 + 11)) Q13=$((T1 * 100 + 13)) Q21=$((T1 * 100 + 21))
A11=$((Q11 * 10 + 1)) A21=$((Q21 * 10 + 1)) B21=$((Q21 * 10 + 2))
NAME="0 Правка e2e $A"  # sorts first on "Тесты"
unseed_student $A
trap 'unseed_student $A; e2e_cleanup' EXIT
seed_student $A
db_root -e "UPDATE \`groups\` SET gname = '0-E2E-$A' WHERE id = $A;
  UPDATE tests SET test_name = '$NAME' WHERE id = $T1;
  INSERT INTO log_test_passing(id_test, id_account, try_num, tdate) VALUES ($T1, $A, 1, '2026-06-01 10:00:00');
  INSERT INTO test_quests_to(id_test_quests, id_account, try_num) VALUES ($Q11, $A, 1), ($Q21, $A, 1);
  INSERT INTO test_answers_from(id_answer, try_num, id_account, id_test_to) VALUES
    ($A11, 1, $A, $T1_TO), ($B21, 1, $A, $T1_TO);
  INSERT INTO marks(mark, id_account, id_discipline_to) VALUES (3, $A, $D1);" || e2e_fail "could not seed"
[ "$(expected_score $A $T1 1 "$A11 $B21")" = "50 3" ] || e2e_fail "the seeded attempt is not 50, mark 3"
prepare_app "$VESK_TEST_DB_PORT"
export VESK_DEBUG=1 VESK_DIALOG_SCRIPT="$E2E_TMP/dialogs.script" VESK_DIALOG_RECORD="$E2E_TMP/dialogs.record"
e2e_start_display 1280x800x24

# Dialog answers in order: not now (first key change), yes (second), the regrade's lines, write
# them, "Оценки записаны.", yes to removing an answer, its refusal, the picture's file.
convert -size 12x8 xc:red "$E2E_TMP/picture.png"
printf '%s\n' Cancel OK OK OK OK OK "$E2E_TMP/picture.png" >"$VESK_DIALOG_SCRIPT"
: >"$VESK_DIALOG_RECORD"
e2e_start_program "ВЕСК РАВН" "$app/vesk"
wait_for_log "^vesk: first frame shown"
e2e_click 588 334; e2e_type metodist
e2e_click 588 364; e2e_type metod2026
e2e_key Return
wait_for_log "^vesk: pages: .*Тесты"
sleep 0.5
e2e_click 622 89  # the tab "Тесты"
e2e_click $(e2e_wait_place "tests/row1")
e2e_click $(e2e_wait_place "tests/edit")
wait_for_log "^vesk: tests: editor $T1 questions 6"
e2e_wait_place "testEditor/questions/row1" >/dev/null
shot staff-test-editor

# The settings: 25 minutes, 4 attempts.
e2e_click $(e2e_wait_place "testEditor/settings")
e2e_click $(e2e_wait_place "testSettings/test_time")
e2e_key End BackSpace BackSpace; e2e_type 25
e2e_click $(e2e_wait_place "testSettings/try_count")
e2e_key End BackSpace; e2e_type 4
e2e_key Return
wait_for_log "^vesk: tests: settings $T1 saved"
[ "$(db_value "SELECT CONCAT(test_time, ' ', try_count, ' ', qcount) FROM tests WHERE id = $T1")" = "25 4 2" ] ||
  e2e_fail "the settings were not stored"

# Question 2.1 (the fourth by id) gets a corrected text; it keeps its id.
double_click $(e2e_wait_place "testEditor/questions/row4")
e2e_click $(e2e_wait_place "testItem/text")
e2e_key End; e2e_type " (исправлен)"
e2e_key Return
wait_for_log "^vesk: tests: question $Q21 saved"
[ "$(db_value "SELECT CONCAT(qtext, ' ', changed_at IS NOT NULL) FROM test_quests WHERE id = $Q21")" = "Вопрос 2.1 (исправлен) 1" ] ||
  e2e_fail "the question's text was not stored: $(db_value "SELECT qtext FROM test_quests WHERE id = $Q21")"

# "b" becomes right (the regrade not now), then "a" wrong (the regrade at once, both named).
e2e_click $(e2e_wait_place "testEditor/questions/row4")
double_click $(e2e_wait_place "testEditor/answers/row2")
e2e_click $(e2e_wait_place "testItem/is_true")
e2e_click $(e2e_wait_place "testItem/ok")
wait_for_log "^vesk: tests: key changed $B21"
double_click $(e2e_wait_place "testEditor/answers/row1")
e2e_click $(e2e_wait_place "testItem/is_true")
e2e_click $(e2e_wait_place "testItem/ok")
wait_for_log "^vesk: tests: key changed $A21, $B21"
e2e_wait_place "regradeAsk/fixed" >/dev/null
shot staff-test-key-regrade
# A code that is not the test's keeps the dialog open with what was typed and says which.
e2e_click $(e2e_wait_place "regradeAsk/fixed")
e2e_key End; e2e_type " 999999999"
e2e_key Return
e2e_wait_place "regradeAsk/fixed/problem" >/dev/null
e2e_tree | grep -q "regradeAsk/fixed/problem .*Ответ с кодом 999999999 не относится к этому тесту." ||
  e2e_fail "the foreign code was not named under the codes"
e2e_tree | grep -q "regradeAsk/fixed .*$A21 $B21 999999999\$" || e2e_fail "the codes typed were lost"
e2e_key BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
e2e_key Return
read -r score mark <<<"$(expected_score $A $T1 1 "$A11 $B21")"
[ "$score $mark" = "100 5" ] || e2e_fail "the scoring model gives $score $mark after the correction"
expect_dialog "Проверкин Тест Сквозной ($A), попытка 1: балл 50 -> $score, оценка 3 -> $mark"
db_becomes "$mark" "SELECT mark FROM marks WHERE id_account=$A AND id_discipline_to=$D1"
expect_dialog "Оценки записаны."
[ "$(db_value "SELECT GROUP_CONCAT(id, ':', is_true ORDER BY id) FROM tq_answers WHERE id_quest = $Q21")" = "$A21:0,$B21:1" ] ||
  e2e_fail "the key was not stored"

# An answer of a question in the attempt is not removed, and says why.
e2e_click $(e2e_wait_place "testEditor/answers/row1")
e2e_click $(e2e_wait_place "testEditor/answers/delete")
expect_dialog "Ответ не удалён: он уже был в попытках студентов"
[ "$(db_value "SELECT COUNT(*) FROM tq_answers WHERE id = $A21")" = 1 ] || e2e_fail "a used answer was removed"

# Question 1.3, which no attempt drew, takes a new answer.
e2e_click $(e2e_wait_place "testEditor/questions/row3")
e2e_click $(e2e_wait_place "testEditor/answers/add")
e2e_click $(e2e_wait_place "testItem/text")
e2e_type "d"
e2e_key Return
wait_for_log "^vesk: tests: answer [0-9]* added"
[ "$(db_value "SELECT COUNT(*) FROM tq_answers WHERE id_quest = $Q13 AND atext = 'd' AND is_true = 0")" = 1 ] ||
  e2e_fail "the new answer was not stored"

# A new question in group 3.
e2e_click $(e2e_wait_place "testEditor/questions/add")
e2e_click $(e2e_wait_place "testItem/text")
e2e_type "Вопрос 3.1"
e2e_click $(e2e_wait_place "testItem/gr_num")
e2e_key End BackSpace; e2e_type 3
e2e_click $(e2e_wait_place "testItem/ok")
wait_for_log "^vesk: tests: question [0-9]* added"
[ "$(db_value "SELECT COUNT(*) FROM test_quests WHERE id_test = $T1 AND qtext = 'Вопрос 3.1' AND gr_num = 3")" = 1 ] ||
  e2e_fail "the new question was not stored"

# Question 1.3 gets a picture from a file at the end of its text.
e2e_click $(e2e_wait_place "testEditor/questions/row3")
e2e_click $(e2e_wait_place "testEditor/questions/picture")
wait_for_log "^vesk: tests: picture added to question $Q13"
[ "$(db_value "SELECT CONCAT(HEX(q.qtext), '|', i.letter) FROM test_quests q JOIN test_quests_img i ON i.id_quest = q.id
  WHERE q.id = $Q13")" = "$(printf 'Вопрос 1.3' | od -An -tx1 | tr -d ' \n' | tr a-f A-F)01|11" ] ||
  e2e_fail "the picture does not stand at the end of the question's text"
quit_client
e2e_pass
