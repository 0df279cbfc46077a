#!/usr/bin/env bash
# End to end, the test's time starts when the student presses OK on "Тест загружен": after six
# seconds at that message the count-down of a 20-minute test reads the full time, the attempt's
# start in the database is the moment of OK, and a restart (kill -9) goes on from that start.
# Usage: student_clock.sh PATH/TO/vesk   (under scripts/with-test-db)
set -euo pipefail
vesk_build=$(cd "$(dirname "$1")" && pwd)
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/student_lib.sh"
[ -n "${VESK_TEST_DB_PORT:-}" ] || e2e_fail "no test database: run it under scripts/with-test-db"

A=9801
T1=$((A * 10 + 1))  # 20 minutes
unseed_student $A
trap 'unseed_student $A; e2e_cleanup' EXIT
seed_student $A
prepare_app "$VESK_TEST_DB_PORT"
export VESK_DEBUG=1 VESK_DIALOG_SCRIPT="$E2E_TMP/dialogs.script" VESK_DIALOG_RECORD="$E2E_TMP/dialogs.record"
e2e_start_display 1280x800x24
server_now() { db_value "SELECT UNIX_TIMESTAMP(NOW())"; }
start_of_attempt() { db_value "SELECT UNIX_TIMESTAMP(tdate) FROM log_test_passing WHERE id_account=$A AND id_test=$T1 AND try_num=1"; }
countdown_seconds() {
  local text
  text=$(e2e_tree | awk '$1 ~ /(^|\/)countdown$/ { print $7 }')
  [ -n "$text" ] || e2e_fail "no count-down in sight"
  echo $((10#${text%:*} * 60 + 10#${text#*:}))
}

start_as_student $A 1 "wait 6" OK
e2e_click $(tab_place 2)
double_click $(row_place current-tests 1)
wait_for_log "^vesk: test: loaded $T1 attempt 1"
loaded=$(server_now)
wait_for_log "^vesk: test: started $T1 attempt 1"
left=$(grep "^vesk: test: started " "$E2E_ARTIFACTS/program.log" | awk '{print $9}')
[ "$left" -ge $((20 * 60 - 1)) ] || e2e_fail "the count-down started from $left s after the wait at the message"
started=$(start_of_attempt)
[ $((started - loaded)) -ge 5 ] || e2e_fail "the attempt's start is $((started - loaded)) s after the load, not the moment of OK"
sleep 2
shown=$(countdown_seconds)
[ "$shown" -ge $((20 * 60 - 5)) ] && [ "$shown" -lt $((20 * 60)) ] || e2e_fail "the count-down reads $shown s"
e2e_screenshot counting >/dev/null

kill -9 "$E2E_PROGRAM_PID"
wait "$E2E_PROGRAM_PID" 2>/dev/null || true
start_as_student $A Продолжить
wait_for_log "^vesk: test: resumed $T1 attempt 1 seconds left "
left=$(grep "^vesk: test: resumed " "$E2E_ARTIFACTS/program.log" | awk '{print $9}')
expected=$((started + 20 * 60 - $(server_now)))
[ $((left - expected)) -ge -2 ] && [ $((left - expected)) -le 2 ] ||
  e2e_fail "after the restart the count-down went on from $left s, the start at OK leaves $expected s"
quit_client
e2e_pass
