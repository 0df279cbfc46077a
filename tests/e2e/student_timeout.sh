#!/usr/bin/env bash
# End to end: a one-minute test left alone after one right answer finishes by itself; the score
# worked out here from the stored set, the final message, the mark (from 3 up) and the stored
# answer agree.
# Usage: student_timeout.sh PATH/TO/vesk   (under scripts/with-test-db)
set -euo pipefail
vesk_build=$(cd "$(dirname "$1")" && pwd)
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/student_lib.sh"
[ -n "${VESK_TEST_DB_PORT:-}" ] || e2e_fail "no test database: run it under scripts/with-test-db"

A=9201
T3=$((A * 10 + 3))
unseed_student $A
trap 'unseed_student $A; e2e_cleanup' EXIT
seed_student $A
prepare_app "$VESK_TEST_DB_PORT"
export VESK_DEBUG=1 VESK_DIALOG_SCRIPT="$E2E_TMP/dialogs.script" VESK_DIALOG_RECORD="$E2E_TMP/dialogs.record"
e2e_start_display 1280x800x24

start_as_student $A
e2e_click $(tab_place 2)
# The second test of the first discipline is the one-minute test.
double_click $(row_place current-tests 2)
wait_for_log "^vesk: test: started $((A * 10 + 2)) attempt 1"
sleep 0.5
read -r answer x y < <(answer_places | awk '$1 == 1 {print $2, $3, $4; exit}')
[ -n "$answer" ] || e2e_fail "no answer of question 1 in view"
e2e_click "$x" "$y"
started=$(date +%s)
wait_for_log "^vesk: test: finished" 90
elapsed=$(($(date +%s) - started))
[ "$elapsed" -ge 50 ] || e2e_fail "the test ended after $elapsed s, before its minute"
sleep 1
read -r score mark <<<"$(expected_score $A $T3 1 "$answer")"
said=$(grep "^vesk: test: finished" "$E2E_ARTIFACTS/program.log" | awk '{print $5, $7}')
[ "$said" = "$score $mark" ] || e2e_fail "the program scored \"$said\", expected \"$score $mark\""
expect_dialog "Вам удалось набрать $score$(ball_form "$score") из 100 возможных, что эквивалентно оценке \"$mark\"."
[ "$(db_value "SELECT id_answer FROM test_answers_from WHERE id_account=$A AND id_test_to=$((A * 10 + 2))")" = "$answer" ] ||
  e2e_fail "the checked answer was not stored"
marks=$(db_value "SELECT COUNT(*) FROM marks WHERE id_account=$A AND id_discipline_to=$((A * 10 + 1))")
if [ "$mark" -ge 3 ]; then [ "$marks" = 1 ] || e2e_fail "no mark stored"; else [ "$marks" = 0 ] || e2e_fail "a mark 2 stored"; fi
quit_client
e2e_pass
