#!/usr/bin/env bash
# End to end: the administrator imports result files on the "Импорт" page of the real client
# under Xvfb against the private test database, the file chosen through the scripted file
# dialog. The files are made here as a student's client writes them (the check value computed
# by a model of the hash in python) for an attempt whose question set is stored: a good file is
# accepted and its mark appears; the same file again is refused as already imported; a copy
# with one changed digit is refused as damaged. Then three files chosen at once (a good one of
# attempt 2 taken in another discipline, the imported one, the damaged one) get one confirmation
# and one summary.
# Usage: staff_results.sh PATH/TO/vesk   (run under scripts/with-test-db)
set -euo pipefail
vesk_build=$(cd "$(dirname "$1")" && pwd)
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/student_lib.sh"

[ -n "${VESK_TEST_DB_PORT:-}" ] ||
  e2e_fail "no test database: run it under scripts/with-test-db (./test does), which sets VESK_TEST_DB_PORT"

A=9401
T1=$((A * 10 + 1))         # test_to 10A+1: test 10A+1 in discipline_to 10A+1 (no mark yet)
trap 'unseed_student $A; e2e_cleanup' EXIT
unseed_student $A
seed_student $A
# Attempt 1's set, begun (its log row): the first question of each group; the file chooses every
# right answer.
q1=$((T1 * 100 + 11)) q2=$((T1 * 100 + 21))
db_root -e "INSERT INTO test_quests_to(id_test_quests, id_account, try_num) VALUES ($q1, $A, 1), ($q2, $A, 1),
  ($q1, $A, 2), ($q2, $A, 2);
  INSERT INTO log_test_passing(id_test, id_account, try_num, tdate) VALUES ($T1, $A, 1, now()), ($T1, $A, 2, now())"
prepare_app "$VESK_TEST_DB_PORT"
export VESK_DEBUG=1 VESK_DIALOG_SCRIPT="$E2E_TMP/dialogs.script" VESK_DIALOG_RECORD="$E2E_TMP/dialogs.record"
e2e_start_display 1280x800x24

good="$E2E_TMP/${A}_${T1}_1.veskres"
damaged="$E2E_TMP/${A}_${T1}_1_2.veskres"
# test_to 10A+4 holds the same test in the debt discipline 10A+3, where the student took attempt
# 2 (a file choosing the first right answer and the second wrong one). An attempt is one, from
# whichever discipline: a file of attempt 1 there would be the imported attempt again.
T4=$((A * 10 + 4))
other="$E2E_TMP/${A}_${T4}_2.veskres"
result_files() {  # good damaged account test_to attempt answer...
/usr/bin/python3 - "$@" <<'PY'
import sys
M = 0xFFFFFFFF
def password_hash(b):
    words = []
    for i in range(0, len(b), 4):
        group, folded = b[i:i + 4], 0
        for byte in group:
            folded = folded * 2 + byte
        words.append(0 if len(group) == 3 else folded)
    m1, m2 = 0x2F4F8FBF, 0x12345678
    for w in words:
        m1, m2 = m1 * w & M, m2 * w & M
    return "%08X%08X" % (m1 * m2 & M, m1 ^ m2)
good, damaged, *values = sys.argv[1:]
body = "".join(v + "\r\n" for v in values).encode("cp1251")
assert len(body) % 4 != 3, "a text the check value cannot protect"
check = password_hash(body).encode() + b"\r\n"
open(good, "wb").write(body + check)
changed = bytearray(body)
changed[len(body) - 3] ^= 1  # the last answer's last digit
open(damaged, "wb").write(bytes(changed) + check)
PY
}
result_files "$good" "$damaged" "$A" "$T1" 1 "$((q1 * 10 + 1))" "$((q2 * 10 + 1))"
result_files "$other" "$E2E_TMP/unused" "$A" "$T4" 2 "$((q1 * 10 + 1))" "$((q2 * 10 + 2))"

# The form (1024 x 720) lies at (128, 40) of the display; coordinates below are the form's.
TAB_IMPORT=(680 89)
BTN_RESULTS=(299 205)
# Every dialog takes the next answer: a file, the confirmation, each message's OK.
printf '%s\n' "$good" OK OK "$good" OK "$damaged" OK "$other|$good|$damaged" OK OK >"$VESK_DIALOG_SCRIPT"
: >"$VESK_DIALOG_RECORD"
e2e_start_program "ВЕСК РАВН" "$app/vesk"
wait_for_log "^vesk: first frame shown"
e2e_click 588 334; e2e_type admin
e2e_click 588 364; e2e_type admin2026
e2e_key Return
wait_for_log "^vesk: pages: "
sleep 0.5
e2e_click "${TAB_IMPORT[@]}"
sleep 0.5
e2e_screenshot import-page >/dev/null

# dialogs N: the number of message dialogs recorded so far.
dialogs() { grep -c "^message|" "$VESK_DIALOG_RECORD" || true; }
press_results() {  # waits for N message dialogs in all
  # The scripted dialogs answer at once, and a second click on the button so soon after the
  # first does not reach it as a click (seen here): a click elsewhere on the page comes between.
  e2e_click 700 500
  sleep 0.3
  e2e_click "${BTN_RESULTS[@]}"
  for _ in $(seq 150); do
    [ "$(dialogs)" -ge "$1" ] && return 0
    sleep 0.1
  done
  e2e_fail "no dialog after \"Импорт оценок\": $(cat "$VESK_DIALOG_RECORD")"
}

press_results 2  # the confirmation, then the message
grep -qF "учётная запись $A, тест $T1, попытка 1, ответов 2, 100 баллов, оценка 5" "$VESK_DIALOG_RECORD" ||
  e2e_fail "the confirmation: $(cat "$VESK_DIALOG_RECORD")"
[ "$(db_value "SELECT mark FROM marks WHERE id_account=$A AND id_discipline_to=$T1")" = 5 ] ||
  e2e_fail "the mark did not appear"
[ "$(db_value "SELECT COUNT(*) FROM test_answers_from WHERE id_account=$A AND id_test_to=$T1 AND try_num=1")" = 2 ] ||
  e2e_fail "the answers were not stored"

press_results 3
grep "^message|" "$VESK_DIALOG_RECORD" | sed -n 3p | grep -qF "уже импортирован" || e2e_fail "the second import: $(cat "$VESK_DIALOG_RECORD")"
press_results 4
grep "^message|" "$VESK_DIALOG_RECORD" | sed -n 4p | grep -qF "повреждён" || e2e_fail "the changed file: $(cat "$VESK_DIALOG_RECORD")"
[ "$(db_value "SELECT COUNT(*) FROM test_answers_from WHERE id_account=$A")" = 2 ] || e2e_fail "a refused file wrote answers"

# Three files in one choice: the confirmation, then one summary naming each.
read -r score mark < <(expected_score "$A" "$T1" 2 "$((q1 * 10 + 1)) $((q2 * 10 + 2))")
press_results 6
summary=$(grep "^message|" "$VESK_DIALOG_RECORD" | sed -n 6p)
for expected in "файлов 3, принято 1" \
  "Файл $(basename "$other") принят: учётная запись $A, тест $T4, попытка 2, ответов 2, $score$(ball_form "$score"), оценка $mark" \
  "Файл $(basename "$good") не импортирован: уже импортирован" "Файл $(basename "$damaged") не импортирован: повреждён"; do
  grep -qF -- "$expected" <<<"$summary" || e2e_fail "the summary lacks \"$expected\": $summary"
done
[ "$(grep -c "^open|" "$VESK_DIALOG_RECORD")" = 4 ] || e2e_fail "one choice per press: $(cat "$VESK_DIALOG_RECORD")"
[ "$(db_value "SELECT mark FROM marks WHERE id_account=$A AND id_discipline_to=$((A * 10 + 3))")" = "$mark" ] ||
  e2e_fail "the other discipline's mark did not appear"
quit_client
e2e_pass
