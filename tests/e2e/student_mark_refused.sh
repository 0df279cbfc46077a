#!/usr/bin/env bash
# End to end: the server refuses a passing mark after the connection check succeeded (a trigger
# on the marks, on a throwaway server of this test's own), so its finish of the attempt fails as
# a whole. The attempt must not be lost: the result file is written with the answers, the review
# says the result comes later, and no mark was stored.
# Usage: student_mark_refused.sh PATH/TO/vesk   (under scripts/with-test-db, for the environment)
set -euo pipefail
vesk_build=$(cd "$(dirname "$1")" && pwd)
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/student_lib.sh"
root=$(cd "$(dirname "$0")/../.." && pwd)

A=9302
T1=$((A * 10 + 1))
export VESK_DB_DIR="$E2E_TMP/db"
VESK_DB_PORT=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
export VESK_DB_PORT VESK_DB_DEMO=0
export VESK_TEST_DB_SOCKET="$VESK_DB_DIR/mysqld.sock" VESK_TEST_DB_CA="$VESK_DB_DIR/ca.pem"
trap '"$root/scripts/db" stop >/dev/null 2>&1 || true; e2e_cleanup' EXIT
"$root/scripts/db" start >/dev/null || e2e_fail "the test's own server did not start"
seed_student $A
prepare_app "$VESK_DB_PORT"
export VESK_DEBUG=1 VESK_DIALOG_SCRIPT="$E2E_TMP/dialogs.script" VESK_DIALOG_RECORD="$E2E_TMP/dialogs.record"
e2e_start_display 1280x800x24

# Start and loaded; every later message takes its first button.
start_as_student $A OK OK
e2e_click $(tab_place 2)
double_click $(row_place current-tests 1)
wait_for_log "^vesk: test: started $T1 attempt 1"
sleep 0.5
# Every right answer in view: a passing mark.
while read -r question answer x y; do
  [ "$(db_value "SELECT is_true FROM tq_answers WHERE id=$answer")" = 1 ] || continue
  e2e_click "$x" "$y"
done < <(answer_places)

db_root -e "CREATE TRIGGER refuse_marks_$A BEFORE INSERT ON marks FOR EACH ROW
  SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'marks are refused by the test'"
e2e_click 826 628
wait_for_log "^vesk: test: the server did not finish the attempt: .*marks are refused by the test" 30
wait_for_log "^vesk: test: result file " 30
file=$(grep "^vesk: test: result file " "$E2E_ARTIFACTS/program.log" | head -n 1 | sed 's/^vesk: test: result file //')
[ -s "$file" ] || e2e_fail "no result file at $file"
expect_dialog "Ответы сохранены в файл $file"
# The file holds the attempt: account, test, attempt 1 and the answers stored with it.
lines=$(tr -d '\r' <"$file")
[ "$(echo "$lines" | sed -n 1p)" = "$A" ] && [ "$(echo "$lines" | sed -n 2p)" = "$T1" ] &&
  [ "$(echo "$lines" | sed -n 3p)" = 1 ] || e2e_fail "the result file names another attempt: $lines"
quit_client
[ "$(db_value "SELECT COUNT(*) FROM marks WHERE id_account=$A AND id_discipline_to=$T1")" = 0 ] ||
  e2e_fail "a mark was stored despite the trigger"
e2e_pass
