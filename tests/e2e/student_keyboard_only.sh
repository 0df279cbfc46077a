#!/usr/bin/env bash
# End to end: a student who does not use the mouse. The window manager gives the new window the
# keyboard; the login, Tab, the password and Enter log in; Ctrl+Tab shows the current session,
# Shift+Tab twice reaches its list of tests (the tabs first, then the page's lists, round from
# the first tab to the last list), Enter on the first test starts it; Tab and Space answer every
# question rightly, Tab and Space press "Завершить тест"; the review then shows the score and the
# mark that the database holds. No click, no pointer move from start to end.
# Usage: student_keyboard_only.sh PATH/TO/vesk   (under scripts/with-test-db)
set -euo pipefail
vesk_build=$(cd "$(dirname "$1")" && pwd)
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/student_lib.sh"
[ -n "${VESK_TEST_DB_PORT:-}" ] || e2e_fail "no test database: run it under scripts/with-test-db"

A=9112
T1=$((A * 10 + 1))
unseed_student $A
trap 'unseed_student $A; e2e_cleanup' EXIT
seed_student $A
prepare_app "$VESK_TEST_DB_PORT"
export VESK_DEBUG=1 VESK_DIALOG_SCRIPT="$E2E_TMP/dialogs.script" VESK_DIALOG_RECORD="$E2E_TMP/dialogs.record"
: >"$VESK_DIALOG_SCRIPT"  # every dialog takes its first button: start, loaded, "Завершить", OK
: >"$VESK_DIALOG_RECORD"
e2e_start_display 1280x800x24
e2e_start_wm
# Where the pointer stands now; it must stand there still at the end.
pointer() { xdotool getmouselocation | cut -d' ' -f1,2; }
pointer_before=$(pointer)

e2e_start_program "ВЕСК РАВН" "$app/vesk"
wait_for_log "^vesk: first frame shown"
sleep 0.5
# The login edit has the focus when the window opens.
e2e_type "e2e$A"
e2e_key Tab
e2e_type "$STUDENT_PASSWORD"
e2e_key Return
wait_for_log "^vesk: cabinet: shown"
sleep 1

e2e_key ctrl+Tab
[ "$(e2e_tree | awk '$1 ~ /(^|\/)current-tests\/row1$/ { print "shown"; exit }')" = shown ] ||
  e2e_fail "Ctrl+Tab did not show the current session"
e2e_key shift+Tab shift+Tab Return
wait_for_log "^vesk: test: started $T1 attempt 1"
sleep 0.5
places=$(answer_places)
[ "$(wc -l <<<"$places")" -ge 4 ] || e2e_fail "the answers are not in view: $places"

chosen=""
while read -r question answer x y; do
  e2e_key Tab
  if [ "$(db_value "SELECT is_true FROM tq_answers WHERE id=$answer")" = 1 ]; then
    e2e_key space
    chosen="$chosen $answer"
  fi
done <<<"$places"
e2e_key Tab space
wait_for_log "^vesk: test: finished"
sleep 1

read -r score mark <<<"$(expected_score $A $T1 1 "$chosen")"
[ "$score" = 100 ] || e2e_fail "every right answer ticked by keyboard scored $score (answers$chosen)"
[ "$(db_value "SELECT COALESCE(GROUP_CONCAT(mark), '') FROM marks WHERE id_account=$A AND id_discipline_to=$T1")" = "$mark" ] ||
  e2e_fail "the mark $mark was not stored"
result=$(e2e_tree | awk '$1 ~ "(^|/)result$" { $1 = $2 = $3 = $4 = $5 = $6 = ""; sub(/^ +/, ""); print; exit }')
[ "$result" = "Балл: $score из 100, оценка $mark" ] || e2e_fail "the review's header says \"$result\""
[ "$(pointer)" = "$pointer_before" ] || e2e_fail "the pointer moved: $(pointer), was $pointer_before"
quit_client
e2e_pass
