#!/usr/bin/env bash
# End to end: a student takes a test with the keyboard alone. Tab walks the answers in the order
# of the test, Space ticks the right ones, Enter finishes nothing, Tab goes on to "Завершить
# тест" and Space presses it; the finish question is answered "Завершить". The stored answers
# are the ones ticked and the mark is the one worked out here from the stored set. On the way a
# question's picture is opened enlarged with a click and closed by Escape, then by a click.
# The finished test's review shows the score and each question's credit, and no click or key
# changes a tick there. Then "Сменить пользователя" leads back to the login window and in again,
# and another test is left through the window manager's close (Alt+F4), which asks first
# ("Вернуться к тесту" first, then "Выйти").
# Screenshots of the answered test, the enlarged picture and the review go into $E2E_SHOTS when
# it is set.
# Usage: student_keyboard.sh PATH/TO/vesk   (under scripts/with-test-db)
set -euo pipefail
vesk_build=$(cd "$(dirname "$1")" && pwd)
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/student_lib.sh"
[ -n "${VESK_TEST_DB_PORT:-}" ] || e2e_fail "no test database: run it under scripts/with-test-db"

A=9111
T1=$((A * 10 + 1))
unseed_student $A
trap 'unseed_student $A; e2e_cleanup' EXIT
seed_student $A
# Every question of T1 opens with a 64 x 48 picture (its text's first character stands for it).
picture=$(convert -size 64x48 xc:'#2060A0' png:- | od -An -v -tx1 | tr -d ' \n')
db_root -e "UPDATE test_quests SET qtext = CONCAT('*', qtext) WHERE id_test = $T1;
  INSERT INTO test_quests_img(id_quest, img, letter) SELECT id, 0x$picture, 1 FROM test_quests WHERE id_test = $T1;"
prepare_app "$VESK_TEST_DB_PORT"
export VESK_DEBUG=1 VESK_DIALOG_SCRIPT="$E2E_TMP/dialogs.script" VESK_DIALOG_RECORD="$E2E_TMP/dialogs.record"
e2e_start_display 1280x800x24
shot() {
  [ -n "${E2E_SHOTS:-}" ] || return 0
  import -window "$E2E_WINDOW" "$E2E_SHOTS/$1.png"
}

# Every dialog takes its first button: start, loaded, "Завершить", the closing messages.
start_as_student $A
e2e_click $(tab_place 2)
double_click $(row_place current-tests 1)
wait_for_log "^vesk: test: started $T1 attempt 1"
sleep 0.5
places=$(answer_places)
[ "$(wc -l <<<"$places")" -ge 4 ] || e2e_fail "the answers are not in view: $places"

# From here on no click reaches an answer or a button of the test.
chosen=""
while read -r question answer x y; do
  e2e_key Tab
  if [ "$(db_value "SELECT is_true FROM tq_answers WHERE id=$answer")" = 1 ]; then
    e2e_key space
    chosen="$chosen $answer"
  fi
done <<<"$places"
e2e_key Return
sleep 0.5
grep -q "^vesk: test: finished" "$E2E_ARTIFACTS/program.log" && e2e_fail "Enter finished the test"
shot student-test-keyboard

# The first question's picture, enlarged twice over, closed by Escape and then by a click.
for closer in Escape click; do
  read -r left top _ <<<"$(e2e_tree | awk '$1 ~ /question1\/text$/ {print $2, $3; exit}')"
  [ -n "$left" ] || e2e_fail "the first question's text is not in view"
  xdotool mousemove --window "$E2E_WINDOW" "$(e2e_dev $((left + 10)))" "$(e2e_dev $((top + 10)))" click 1
  size=$(e2e_wait_place picture >/dev/null; e2e_tree | awk '$1 == "picture" {print $4 "x" $5; exit}')
  [ "$size" = "128x96" ] || e2e_fail "the picture is shown at $size, not 128x96"
  [ "$closer" = click ] || shot student-picture-enlarged
  if [ "$closer" = Escape ]; then e2e_key Escape; else e2e_click $(e2e_place picture); fi
  sleep 0.5
  [ -z "$(e2e_place picture)" ] || e2e_fail "$closer left the picture open"
done
grep -q "^vesk: test: finished" "$E2E_ARTIFACTS/program.log" && e2e_fail "the picture finished the test"

# Tab on from the last answer to "Завершить тест", Space presses it.
e2e_key Tab space
wait_for_log "^vesk: test: finished"
sleep 1
expect_dialog "Завершить тест?\\rБез ответа: 0 вопросов из 2."
read -r score mark <<<"$(expected_score $A $T1 1 "$chosen")"
said=$(grep "^vesk: test: finished" "$E2E_ARTIFACTS/program.log" | awk '{print $5, $7}')
[ "$said" = "$score $mark" ] || e2e_fail "the program scored \"$said\", expected \"$score $mark\" for answers$chosen"
[ "$score" = 100 ] || e2e_fail "every right answer ticked by keyboard scored $score (answers$chosen)"
stored=$(db_value "SELECT GROUP_CONCAT(id_answer ORDER BY id_answer SEPARATOR ' ') FROM test_answers_from
                   WHERE id_account=$A AND id_test_to=$T1 AND try_num=1")
want=$(tr ' ' '\n' <<<"$chosen" | sed '/^$/d' | sort -n | paste -sd' ')
[ "$stored" = "$want" ] || e2e_fail "stored answers \"$stored\", ticked \"$want\""
[ "$(db_value "SELECT COALESCE(GROUP_CONCAT(mark), '') FROM marks WHERE id_account=$A AND id_discipline_to=$((A * 10 + 1))")" = "$mark" ] ||
  e2e_fail "the mark $mark was not stored"

# The review shows the result and is read-only: a click on an answer's box or its text, Space
# and Enter tick nothing (every tick the test takes is in the log).
shown_text() { e2e_tree | awk -v name="$1" '$1 ~ "(^|/)" name "$" { $1 = $2 = $3 = $4 = $5 = $6 = ""; sub(/^ +/, ""); print; exit }'; }
result=$(shown_text result)
[ "$result" = "Балл: $score из 100, оценка $mark" ] || e2e_fail "the review's header says \"$result\""
credit=$(shown_text credit)
[ "$credit" = "Балл за вопрос: 1,00" ] || e2e_fail "the first credit in view says \"$credit\""
ticks=$(grep -c "^vesk: test: answer " "$E2E_ARTIFACTS/program.log")
read -r _ answer x y <<<"$(answer_places | head -1)"
[ -n "$answer" ] || e2e_fail "no answer in view after the finish"
e2e_click "$x" "$y"
e2e_key space Return
e2e_click $((x + 60)) "$y"
sleep 0.5
[ "$(grep -c "^vesk: test: answer " "$E2E_ARTIFACTS/program.log")" = "$ticks" ] ||
  e2e_fail "the finished test took a tick: $(grep "^vesk: test: answer " "$E2E_ARTIFACTS/program.log" | tail -3)"
shot student-review-read-only
quit_client

# --- Leaving during a test: the window manager's close asks; "Вернуться к тесту" stays in the
# test, "Выйти" ends the program and leaves the attempt's journal for the next login. ---
start_as_student $A OK OK "Вернуться к тесту" Выйти
# "Сменить пользователя" first: the login window again, on the same connection, and back in.
e2e_click $(e2e_wait_place switch-user)
wait_for_log "^vesk: login: shown again"
e2e_click 588 334
e2e_type "e2e$A"
e2e_click 588 364
e2e_type "$STUDENT_PASSWORD"
e2e_key Return
for i in $(seq 100); do
  [ "$(grep -c "^vesk: cabinet: shown" "$E2E_ARTIFACTS/program.log")" = 2 ] && break
  [ "$i" -lt 100 ] || e2e_fail "the second login showed no cabinet: $(tail "$E2E_ARTIFACTS/program.log")"
  sleep 0.2
done
sleep 1
e2e_click $(tab_place 3)
double_click $(row_place debt-tests 1)
wait_for_log "^vesk: test: started $((A * 10 + 4)) attempt 2"
sleep 0.5
/usr/bin/python3 "$(dirname "$0")/close_window.py" "$E2E_WINDOW" || e2e_fail "could not ask the window to close"
expect_dialog "Тест не завершён. Ответы сохранены; тест можно продолжить при следующем входе. Выйти?"
sleep 1
e2e_running || e2e_fail "the program ended although the student chose to stay"
/usr/bin/python3 "$(dirname "$0")/close_window.py" "$E2E_WINDOW" || e2e_fail "could not ask the window to close"
e2e_wait_exit 10 || e2e_fail "the program did not end after \"Выйти\""
[ "$(grep -c "Тест не завершён" "$VESK_DIALOG_RECORD")" = 2 ] || e2e_fail "not asked twice: $(cat "$VESK_DIALOG_RECORD")"
[ -e "$XDG_STATE_HOME/vesk/attempts/${A}_$((A * 10 + 4))_2.journal" ] || e2e_fail "the attempt's journal is gone"
e2e_pass
