#!/usr/bin/env bash
# End to end, the student's road: a student of its own logs in, opens "Текущая сессия",
# double-clicks a test, confirms, presses "Завершить тест" at once and goes back to the test from
# the question that counts the unanswered questions, marks the right answers of the first
# question and a wrong one of the second and presses "Завершить тест" again, now finishing. The
# score and mark worked out here from the stored set agree with the final message, the marks row
# (only from 3 up), the stored answers, one log row and the 2 x 3 set rows; the refreshed list
# shows the mark and the test's status. Then, in a second run: the debts' tests say which attempt
# comes next or that none is left; a file downloaded through the scripted save dialog
# equals the stored blob; a discipline with a mark refuses the start from "Текущая сессия", while
# the same test from the debts page asks to start attempt 2; a test with three logged attempts
# refuses the fourth.
# Usage: student_road.sh PATH/TO/vesk   (under scripts/with-test-db)
set -euo pipefail
vesk_build=$(cd "$(dirname "$1")" && pwd)
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/student_lib.sh"
[ -n "${VESK_TEST_DB_PORT:-}" ] || e2e_fail "no test database: run it under scripts/with-test-db"

A=9101
T1=$((A * 10 + 1))
unseed_student $A
trap 'unseed_student $A; e2e_cleanup' EXIT
seed_student $A
prepare_app "$VESK_TEST_DB_PORT"
export VESK_DEBUG=1 VESK_DIALOG_SCRIPT="$E2E_TMP/dialogs.script" VESK_DIALOG_RECORD="$E2E_TMP/dialogs.record"
e2e_start_display 1280x800x24
# The "Завершить тест" button of the 860 x 600 window centred in the 1024 x 720 form.
FINISH=(826 628)

# --- The whole road: every dialog answered with its first button (OK, "Завершить") but the
# first finish question, which goes back to the test. ---
start_as_student $A OK OK "Вернуться к тесту"
e2e_click $(tab_place 2)
double_click $(row_place current-tests 1)
wait_for_log "^vesk: test: started $T1 attempt 1"
sleep 0.5
e2e_click "${FINISH[@]}"
expect_dialog "Завершить тест?\\rБез ответа: 2 вопроса из 2 (№1, №2)."
sleep 0.5
grep -q "^vesk: test: finished" "$E2E_ARTIFACTS/program.log" && e2e_fail "going back to the test finished it"
chosen=""
wrong_chosen=0
while read -r question answer x y; do
  truth=$(db_value "SELECT is_true FROM tq_answers WHERE id=$answer")
  # Question 1: every right answer; question 2: one wrong answer.
  if { [ "$question" = 1 ] && [ "$truth" = 1 ]; } || { [ "$question" = 2 ] && [ "$truth" = 0 ] && [ "$wrong_chosen" = 0 ]; }; then
    e2e_click "$x" "$y"
    chosen="$chosen $answer"
    [ "$question" = 1 ] || wrong_chosen=1
  fi
done < <(answer_places)
[ -n "$chosen" ] || e2e_fail "no answer was in view: $(cat "$E2E_ARTIFACTS/program.log")"
e2e_screenshot running >/dev/null
shot student-test-running
e2e_click "${FINISH[@]}"
wait_for_log "^vesk: test: finished"
expect_dialog "Завершить тест?\\rБез ответа: 0 вопросов из 2."
sleep 1

read -r score mark <<<"$(expected_score $A $T1 1 "$chosen")"
said=$(grep "^vesk: test: finished" "$E2E_ARTIFACTS/program.log" | awk '{print $5, $7}')
[ "$said" = "$score $mark" ] || e2e_fail "the program scored \"$said\", expected \"$score $mark\" for answers$chosen"
expect_dialog "Тестирование завершено.\\rВам удалось набрать $score$(ball_form "$score") из 100 возможных, что эквивалентно оценке \"$mark\".\\r"
marks=$(db_value "SELECT COALESCE(GROUP_CONCAT(mark), '') FROM marks WHERE id_account=$A AND id_discipline_to=$((A * 10 + 1))")
if [ "$mark" -ge 3 ]; then
  [ "$marks" = "$mark" ] || e2e_fail "marks row \"$marks\", expected $mark"
  wait_for_log "^vesk: cabinet: current row 1 Высшая математика|экзамен||$mark\$"
  wait_for_log "^vesk: cabinet: current-tests row 1 Тест 1 студента $A|оценка уже получена|№1 — $score из 100, оценка $mark|"
else
  wait_for_log "^vesk: cabinet: current-tests row 1 Тест 1 студента $A|попытка 2 из 3|№1 — $score из 100, оценка $mark|"
  [ -z "$marks" ] || e2e_fail "a failing mark was stored: $marks"
  expect_dialog "У Вас отрицательная оценка. Воспользуйтесь оставшимися попытками."
fi
stored=$(db_value "SELECT GROUP_CONCAT(id_answer ORDER BY id_answer SEPARATOR ' ') FROM test_answers_from
                   WHERE id_account=$A AND id_test_to=$T1 AND try_num=1")
want=$(tr ' ' '\n' <<<"$chosen" | sed '/^$/d' | sort -n | paste -sd' ')
[ "$stored" = "$want" ] || e2e_fail "stored answers \"$stored\", chosen \"$want\""
[ "$(db_value "SELECT COUNT(*) FROM log_test_passing WHERE id_account=$A AND id_test=$T1")" = 1 ] ||
  e2e_fail "not one log row for the attempt"
[ "$(db_value "SELECT COUNT(*) FROM test_quests_to tqt JOIN test_quests tq ON tq.id=tqt.id_test_quests
               WHERE tqt.id_account=$A AND tq.id_test=$T1")" = 6 ] || e2e_fail "not 2 x 3 set rows"
e2e_screenshot review >/dev/null
shot student-test-review
quit_client

# --- Download, mark refusal, the debts page, the fourth attempt. ---
saved="$E2E_TMP/Задание скачано.bin"
# The save dialog opens in the documents folder with the file's stored name.
export XDG_DOCUMENTS_DIR="$E2E_TMP/Документы"
mkdir -p "$XDG_DOCUMENTS_DIR"
start_as_student $A OK "$saved" OK Отмена OK
# The debts' tests say whether they can still be taken.
wait_for_log "^vesk: cabinet: debt-tests row 1 Тест 1 студента $A|попытка 2 из 3|"
wait_for_log "^vesk: cabinet: debt-tests row 2 Тест 2 студента $A|попытки исчерпаны|"
e2e_click $(tab_place 2)
double_click $(row_place current-files 1)
wait_for_log "^vesk: cabinet: file saved"
grep -qxF "save|Сохранить файл|$XDG_DOCUMENTS_DIR/Задание.bin|" "$VESK_DIALOG_RECORD" ||
  e2e_fail "the save dialog did not start in the documents folder: $(grep '^save' "$VESK_DIALOG_RECORD")"
[ "$(od -An -v -tx1 "$saved" | tr -d ' \n' | tr a-f A-F)" = "$(db_value "SELECT HEX(attach_body) FROM discipline_attach
     WHERE id_discipline_to=$((A * 10 + 1))")" ] || e2e_fail "the saved file differs from the stored one"
expect_dialog "Загрузить выбранный файл?"

e2e_click $(row_place current 2)
double_click $(row_place current-tests 1)
expect_dialog "У Вас уже есть оценка по данному предмету.\\rДля пересдачи обратитесь в ВЕСК."
e2e_click $(tab_place 3)
double_click $(row_place debt-tests 1)
expect_dialog "Попытка №2 из 3."
double_click $(row_place debt-tests 2)
expect_dialog "Вы использовали все попытки. Обратитесь в ВЕСК."
[ "$(db_value "SELECT COUNT(*) FROM log_test_passing WHERE id_account=$A AND id_test=$T1")" = 1 ] ||
  e2e_fail "a refused or cancelled start logged an attempt"
grep -q "^vesk: test: started" <(sed -n '/cabinet: file saved/,$p' "$E2E_ARTIFACTS/program.log") &&
  e2e_fail "a refused start opened a test"
quit_client
e2e_pass
