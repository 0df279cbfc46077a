#!/usr/bin/env bash
# End to end, an exam as staff run it, with two clients on one display: a student starts a
# test and ticks two answers; the administrator's program takes the keyboard, which the test
# window reports to the server; the administrator's "Ход тестирования" lists the attempt as running
# and gives it five more minutes, which the student's running window takes within seconds; the
# student's program is killed and the page shows "нет связи"; the student logs in again (another
# desk, which runs tests over the whole screen: ExamFullScreen=1), goes on with the two answers and
# the time the server gives, ticks one more and finishes: the three answers are stored and scored
# as our own scoring of them says, and the window is its own size again.
# Usage: exam_supervision.sh PATH/TO/vesk   (under scripts/with-test-db)
set -euo pipefail
vesk_build=$(cd "$(dirname "$1")" && pwd)
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/student_lib.sh"
[ -n "${VESK_TEST_DB_PORT:-}" ] || e2e_fail "no test database: run it under scripts/with-test-db"

A=9421
T1=$((A * 10 + 1))  # test_to and test of the current session's first row: 20 minutes
# The page calls an attempt silent after this many seconds without a word from its desk (two
# minutes on a real server: a test cannot wait that long).
SILENT=8
silent_before=$(db_value "SELECT value FROM server_settings WHERE name='silent_seconds'")
restore() {
  db_value "UPDATE server_settings SET value=${silent_before:-120} WHERE name='silent_seconds'" || true
  unseed_student $A
}
unseed_student $A
trap 'restore; e2e_cleanup' EXIT
seed_student $A
# Every question of T1 takes several answers ("a" and "b" right), so both ticks stay.
db_value "UPDATE tq_answers a JOIN test_quests q ON q.id=a.id_quest SET a.is_true=1 WHERE q.id_test=$T1 AND a.atext='b'"
db_value "UPDATE server_settings SET value=$SILENT WHERE name='silent_seconds'"
prepare_app "$VESK_TEST_DB_PORT"
export VESK_DEBUG=1 VESK_DIALOG_SCRIPT="$E2E_TMP/dialogs.script" VESK_DIALOG_RECORD="$E2E_TMP/dialogs.record"
e2e_start_display 1280x800x24
FINISH=(826 628)
EXAM_TAB=(775 89)
log="$E2E_ARTIFACTS/program.log"

# The row of the student's attempt on the exam page, as the widget tree has it: "path x y text".
attempt_row() {
  e2e_tree | awk '$1 ~ /^exam\/row[0-9]+$/ && index($0, "Проверкин Тест Сквозной") {
    print $1, $2 + 40, $3 + int($5 / 2), $0; exit }'
}
# Waits up to $2 seconds for the attempt's row to show the state $1.
row_shows() {
  local i
  for i in $(seq $(($2 * 2))); do
    attempt_row | grep -q -- "|$1|" && return 0
    sleep 0.5
  done
  e2e_fail "the attempt's row never showed \"$1\": $(attempt_row)"
}

# --- Desk 1: the student starts the test and ticks two answers. ---
start_as_student $A
e2e_click $(tab_place 2)
double_click $(row_place current-tests 1)
wait_for_log "^vesk: test: started $T1 attempt 1"
sleep 0.5
answers=$(answer_places | head -n 2)
chosen=$(awk '{print $2}' <<<"$answers" | sort -n | paste -sd' ')
while read -r x y; do e2e_click "$x" "$y"; done < <(awk '{print $3, $4}' <<<"$answers")
sleep 0.5
desk1_pid=$E2E_PROGRAM_PID
# Desk 1 goes on writing to its log under another name.
mv "$log" "$E2E_ARTIFACTS/desk1.log"

# --- The administrator's page: running, five more minutes, which desk 1 takes. ---
: >"$VESK_DIALOG_SCRIPT"
: >"$VESK_DIALOG_RECORD"
e2e_start_program "ВЕСК РАВН" "$app/vesk"
wait_for_log "^vesk: first frame shown"
e2e_click 588 334; e2e_type admin
e2e_click 588 364; e2e_type admin2026
e2e_key Return
wait_for_log "^vesk: pages: "
# The staff's window has the keyboard now: the student's test window lost it to another program.
xdotool windowfocus "$E2E_WINDOW" 2>/dev/null || true
for i in $(seq 40); do
  grep -q "^vesk: test: keyboard lost to another program" "$E2E_ARTIFACTS/desk1.log" && break
  sleep 0.25
done
grep -q "^vesk: test: keyboard lost to another program" "$E2E_ARTIFACTS/desk1.log" ||
  e2e_fail "the test window never said it lost the keyboard: $(cat "$E2E_ARTIFACTS/desk1.log")"
[ "$(db_value "SELECT s.focus_losses > 0 FROM attempt_starts s JOIN log_test_passing l ON l.id=s.id_log
               WHERE l.id_account=$A AND l.id_test=$T1")" = 1 ] || e2e_fail "the server did not count the loss"
e2e_click "${EXAM_TAB[@]}"
row_shows "идёт" 15
read -r _ x y _ < <(attempt_row)
e2e_click "$x" "$y"
e2e_click $(e2e_wait_place exam/extend)
sleep 0.5

e2e_type 5
e2e_key Return
wait_for_log "^vesk: exam: attempt [0-9]* extended by 5"
expect_dialog "Добавлено 5 минут."
[ "$(db_value "SELECT s.extra_minutes FROM attempt_starts s JOIN log_test_passing l ON l.id=s.id_log
               WHERE l.id_account=$A AND l.id_test=$T1")" = 5 ] || e2e_fail "the minutes were not added"
[ "$(db_value "SELECT CONCAT(e.action, ' ', e.minutes, ' ', e.priv_name) FROM exam_actions e
               JOIN log_test_passing l ON l.id=e.id_log WHERE l.id_account=$A")" = "extend 5 ADM" ] ||
  e2e_fail "the extension was not logged"
for i in $(seq 40); do
  grep -q "^vesk: test: the server's time left" "$E2E_ARTIFACTS/desk1.log" && break
  sleep 0.5
done
grep -q "^vesk: test: the server's time left" "$E2E_ARTIFACTS/desk1.log" ||
  e2e_fail "the student's window never took the new time: $(cat "$E2E_ARTIFACTS/desk1.log")"

# --- Desk 1 dies: the page shows it within the silence setting and a refresh. ---
kill -9 "$desk1_pid"
row_shows "нет связи" $((SILENT + 20))
shot exam-page
quit_client

# --- Desk 2: the same student goes on with the two answers and the server's time left. ---
mv "$log" "$E2E_ARTIFACTS/staff.log"
# This desk runs tests over the whole screen.
printf 'ExamFullScreen=1\r\n' >>"$app/main.ini"
window_size() { xdotool getwindowgeometry "$E2E_WINDOW" | awk '/Geometry:/ { print $2 }'; }
start_as_student $A Продолжить
wait_for_log "^vesk: test: resumed $T1 attempt 1 seconds left "
left=$(grep "^vesk: test: resumed " "$log" | awk '{print $9}')
server_left=$(db_value "SELECT UNIX_TIMESTAMP(tdate) + 25 * 60 - UNIX_TIMESTAMP(NOW()) FROM log_test_passing
                        WHERE id_account=$A AND id_test=$T1 AND try_num=1")
[ $((left - server_left)) -ge -2 ] && [ $((left - server_left)) -le 2 ] ||
  e2e_fail "the count-down went on from $left s, the server's deadline (with the five minutes) is $server_left s away"
[ "$left" -gt $((20 * 60)) ] || e2e_fail "the five minutes were not given: $left s left"
screen_size=$(xdpyinfo | awk '/dimensions:/ { print $2 }')
for i in $(seq 20); do [ "$(window_size)" = "$screen_size" ] && break; sleep 0.25; done
[ "$(window_size)" = "$screen_size" ] || e2e_fail "the running test is $(window_size), not the whole screen $screen_size"
# The 1024 x 720 frame is centred in the window that covers the screen (at scale 1 on this display).
ox=$(( (${screen_size%x*} - 1024) / 2 )); oy=$(( (${screen_size#*x} - 720) / 2 ))
frame_click() { e2e_click $(($1 + ox)) $(($2 + oy)); }
checked=$(grep "^vesk: test: checked" "$log" | cut -d' ' -f4- | tr ' ' '\n' | sort -n | paste -sd' ')
[ "$checked" = "$chosen" ] || e2e_fail "checked on the second desk \"$checked\", chosen on the first \"$chosen\""
read -r answer x y < <(answer_places | awk -v c=" $chosen " 'index(c, " " $2 " ") == 0 { print $2, $3, $4; exit }')
frame_click "$x" "$y"
sleep 0.5
frame_click "${FINISH[@]}"
wait_for_log "^vesk: test: finished"
for i in $(seq 20); do [ "$(window_size)" = "1024x720" ] && break; sleep 0.25; done
[ "$(window_size)" = "1024x720" ] || e2e_fail "after the test the window is $(window_size), not its own 1024x720"
chosen=$(printf '%s %s\n' "$chosen" "$answer" | tr ' ' '\n' | sort -n | paste -sd' ')
stored=$(db_value "SELECT GROUP_CONCAT(id_answer ORDER BY id_answer SEPARATOR ' ') FROM test_answers_from
                   WHERE id_account=$A AND id_test_to=$T1 AND try_num=1")
[ "$stored" = "$chosen" ] || e2e_fail "stored answers \"$stored\", chosen \"$chosen\""
read -r score mark < <(expected_score $A $T1 1 "$chosen")
[ "$(db_value "SELECT CONCAT(r.score, ' ', r.mark, ' ', r.ended_by) FROM attempt_results r
               JOIN log_test_passing l ON l.id=r.id_log WHERE l.id_account=$A AND l.id_test=$T1")" = "$score $mark student" ] ||
  e2e_fail "the server's result differs from ours ($score $mark)"
quit_client
e2e_pass
