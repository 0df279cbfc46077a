#!/usr/bin/env bash
# End to end, an attempt that survives the program's death: a student checks three answers, the
# program is killed (kill -9) and started again; at login it names the test and the attempt,
# "Продолжить" shows the three answers checked with the time left that the server's clock gives,
# and "Завершить тест" stores them all under the same attempt (one log row). Then an attempt
# whose time ran out while the program was dead is finished at login with its journaled answer.
# Another account's journal is left alone throughout.
# Usage: student_resume.sh PATH/TO/vesk   (under scripts/with-test-db)
set -euo pipefail
vesk_build=$(cd "$(dirname "$1")" && pwd)
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/student_lib.sh"
[ -n "${VESK_TEST_DB_PORT:-}" ] || e2e_fail "no test database: run it under scripts/with-test-db"

A=9401
T1=$((A * 10 + 1))   # test_to and test of row 1: 20 minutes
T3TO=$((A * 10 + 2)) # test_to of row 2: test T3, one minute
T3=$((A * 10 + 3))
unseed_student $A
trap 'unseed_student $A; e2e_cleanup' EXIT
seed_student $A
# Every question of T1 takes several answers ("a" and "b" right), so three checks all stay.
db_value "UPDATE tq_answers a JOIN test_quests q ON q.id=a.id_quest SET a.is_true=1 WHERE q.id_test=$T1 AND a.atext='b'"
prepare_app "$VESK_TEST_DB_PORT"
journals="$XDG_STATE_HOME/vesk/attempts"
mkdir -p "$journals"
printf 'vesk-attempt 1 1 2 3 4 1 100\n' >"$journals/1_2_1.journal"  # another account's
export VESK_DEBUG=1 VESK_DIALOG_SCRIPT="$E2E_TMP/dialogs.script" VESK_DIALOG_RECORD="$E2E_TMP/dialogs.record"
e2e_start_display 1280x800x24
FINISH=(826 628)

kill_client() {
  kill -9 "$E2E_PROGRAM_PID"
  wait "$E2E_PROGRAM_PID" 2>/dev/null || true
}
journal_of() { echo "$journals/${A}_$1_$2.journal"; }

# --- Three answers, kill -9, continue, finish. ---
start_as_student $A
e2e_click $(tab_place 2)
double_click $(row_place current-tests 1)
wait_for_log "^vesk: test: started $T1 attempt 1"
sleep 0.5
answers=$(answer_places | head -n 3)
chosen=$(awk '{print $2}' <<<"$answers" | sort -n | paste -sd' ')
[ "$(wc -w <<<"$chosen")" = 3 ] || e2e_fail "not three answers in view: $(cat "$E2E_ARTIFACTS/program.log")"
while read -r x y; do e2e_click "$x" "$y"; done < <(awk '{print $3, $4}' <<<"$answers")
# Each change is on disk before it shows; give the last click its frame.
sleep 0.5
[ "$(tail -n +2 "$(journal_of $T1 1)" | wc -l)" = 3 ] || e2e_fail "journal: $(cat "$(journal_of $T1 1)")"
[ "$(stat -c %a "$(journal_of $T1 1)")" = 600 ] || e2e_fail "the journal is readable by others"
kill_client

start_as_student $A Продолжить
expect_dialog "Тест \"Тест 1 студента $A\", попытка №1 из 3, не был завершён"
wait_for_log "^vesk: test: resumed $T1 attempt 1 seconds left "
left=$(grep "^vesk: test: resumed " "$E2E_ARTIFACTS/program.log" | awk '{print $9}')
server_left=$(db_value "SELECT UNIX_TIMESTAMP(tdate) + 20 * 60 - UNIX_TIMESTAMP(NOW()) FROM log_test_passing
                        WHERE id_account=$A AND id_test=$T1 AND try_num=1")
[ $((left - server_left)) -ge -2 ] && [ $((left - server_left)) -le 2 ] ||
  e2e_fail "the count-down went on from $left s, the server's deadline is $server_left s away"
checked=$(grep "^vesk: test: checked" "$E2E_ARTIFACTS/program.log" | cut -d' ' -f4- | tr ' ' '\n' | sort -n | paste -sd' ')
[ "$checked" = "$chosen" ] || e2e_fail "checked after the restart \"$checked\", chosen \"$chosen\""
e2e_screenshot resumed >/dev/null
e2e_click "${FINISH[@]}"
wait_for_log "^vesk: test: finished"
sleep 1
stored=$(db_value "SELECT GROUP_CONCAT(id_answer ORDER BY id_answer SEPARATOR ' ') FROM test_answers_from
                   WHERE id_account=$A AND id_test_to=$T1 AND try_num=1")
[ "$stored" = "$chosen" ] || e2e_fail "stored answers \"$stored\", chosen \"$chosen\""
[ "$(db_value "SELECT COUNT(*) FROM log_test_passing WHERE id_account=$A AND id_test=$T1")" = 1 ] ||
  e2e_fail "the continued attempt was logged again"
[ ! -e "$(journal_of $T1 1)" ] || e2e_fail "the journal of a stored attempt is still there"
quit_client

# --- The time runs out while the program is dead: finished at login with the journaled answer. ---
# The mark just earned would refuse a start in the same discipline.
db_value "DELETE FROM marks WHERE id_account=$A AND id_discipline_to=$((A * 10 + 1))"
start_as_student $A
e2e_click $(tab_place 2)
double_click $(row_place current-tests 2)
wait_for_log "^vesk: test: started $T3TO attempt 1"
sleep 0.5
read -r answer x y < <(answer_places | head -n 1 | awk '{print $2, $3, $4}')
e2e_click "$x" "$y"
sleep 0.5
kill_client
# As if all of it happened five minutes ago: the start as the server logged it, and the times of
# the journaled changes with it.
db_value "UPDATE log_test_passing SET tdate = tdate - INTERVAL 5 MINUTE WHERE id_account=$A AND id_test=$T3"
j=$(journal_of $T3TO 1)
awk 'NR == 1 { print; next } { print $1, $2, $3 - 300 }' "$j" >"$j.moved" && mv "$j.moved" "$j"
start_as_student $A
expect_dialog "Тест \"Тест 3 студента $A\", попытка №1 из 3, не был завершён"
expect_dialog "Время теста истекло"
wait_for_log "^vesk: test: finished"
expect_dialog "Тестирование завершено.\\rВам удалось набрать "
stored=$(db_value "SELECT GROUP_CONCAT(id_answer) FROM test_answers_from WHERE id_account=$A AND id_test_to=$T3TO AND try_num=1")
[ "$stored" = "$answer" ] || e2e_fail "stored \"$stored\", the journal held $answer"
[ ! -e "$(journal_of $T3TO 1)" ] || e2e_fail "the journal of the finished attempt is still there"
[ -e "$journals/1_2_1.journal" ] || e2e_fail "another account's journal was touched"
quit_client
echo "e2e student_resume: OK"
