#!/usr/bin/env bash
# End to end: the tests-after-the-fact buttons of the real client under Xvfb against the private
# test database. A student took a test twice (the second attempt passed with 3); then the key of
# one question was corrected in the database. A methodologist on "Тесты" writes the test's item
# analysis ("Анализ теста") and regrades it ("Пересчитать оценки", the corrected answers typed):
# a code that is no number is refused in the dialog, the mark becomes 5. The director on "Студенты" picks the first of the student's two attempts
# for its sheet. The written workbook and document are read back; the opener is a stand-in that
# notes the file it was given.
# Usage: staff_items.sh PATH/TO/vesk   (run under scripts/with-test-db)
set -euo pipefail
vesk_build=$(cd "$(dirname "$1")" && pwd)
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/student_lib.sh"
[ -n "${VESK_TEST_DB_PORT:-}" ] || e2e_fail "no test database: run it under scripts/with-test-db"

A=9701
D1=$((A * 10 + 1)) T1=$((A * 10 + 1)) T1_TO=$((A * 10 + 1))
Q11=$((T1 * 100 + 11)) Q21=$((T1 * 100 + 21))
A11=$((Q11 * 10 + 1)) B11=$((Q11 * 10 + 2)) A21=$((Q21 * 10 + 1)) B21=$((Q21 * 10 + 2))
NAME="0 Анализ e2e $A"  # sorts first on "Тесты"
unseed_student $A
trap 'unseed_student $A; e2e_cleanup' EXIT
seed_student $A
# Try 1 chose b and b (0, mark 2), try 2 a and b (50, mark 3, stored). Then question 21's key is
# corrected: b is right, a is not; try 1 now scores 50, try 2 100.
db_root -e "UPDATE \`groups\` SET gname = '0-E2E-$A' WHERE id = $A;
  UPDATE tests SET test_name = '$NAME' WHERE id = $T1;
  INSERT INTO log_test_passing(id_test, id_account, try_num, tdate) VALUES
    ($T1, $A, 1, '2026-06-01 10:00:00'), ($T1, $A, 2, '2026-06-02 11:30:00');
  INSERT INTO test_quests_to(id_test_quests, id_account, try_num) VALUES ($Q11, $A, 1), ($Q21, $A, 1), ($Q11, $A, 2), ($Q21, $A, 2);
  INSERT INTO test_answers_from(id_answer, try_num, id_account, id_test_to) VALUES
    ($B11, 1, $A, $T1_TO), ($B21, 1, $A, $T1_TO), ($A11, 2, $A, $T1_TO), ($B21, 2, $A, $T1_TO);
  INSERT INTO marks(mark, id_account, id_discipline_to) VALUES (3, $A, $D1);
  UPDATE tq_answers SET is_true = (id = $B21) WHERE id_quest = $Q21;" || e2e_fail "could not seed"
prepare_app "$VESK_TEST_DB_PORT"
cp "$vesk_build"/rep_*.xlsx "$app/"
# The reports go into the documents folder of a home of the test's own; the opener notes them.
export HOME="$E2E_TMP/home"
mkdir -p "$HOME" "$E2E_TMP/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s"\n' "$E2E_TMP/opened" >"$E2E_TMP/bin/xdg-open"
chmod +x "$E2E_TMP/bin/xdg-open"
export PATH="$E2E_TMP/bin:$PATH"
export VESK_DEBUG=1 VESK_DIALOG_SCRIPT="$E2E_TMP/dialogs.script" VESK_DIALOG_RECORD="$E2E_TMP/dialogs.record"
e2e_start_display 1280x800x24

# Waits for the opener to be given its $1-th file and prints that file's path.
opened() {
  local i
  for i in $(seq 300); do
    [ "$(wc -l <"$E2E_TMP/opened" 2>/dev/null || echo 0)" -ge "$1" ] && { sed -n "$1p" "$E2E_TMP/opened"; return 0; }
    sleep 0.1
  done
  e2e_fail "no report was opened; dialogs: $(cat "$VESK_DIALOG_RECORD")"
}
login() {
  e2e_start_program "ВЕСК РАВН" "$app/vesk"
  wait_for_log "^vesk: first frame shown"
  e2e_click 588 334; e2e_type "$1"
  e2e_click 588 364; e2e_type "$2"
  e2e_key Return
}

# --- The methodologist: the item analysis, then the regrade. ---
printf '%s\n' OK OK OK >"$VESK_DIALOG_SCRIPT"
: >"$VESK_DIALOG_RECORD"
login metodist metod2026
wait_for_log "^vesk: pages: .*Тесты"
sleep 0.5
e2e_click 622 89  # the tab "Тесты"
e2e_click $(e2e_wait_place "tests/row1")
e2e_click $(e2e_wait_place "analysis")
sheet=$(opened 1)
/usr/bin/python3 - "$sheet" "$NAME" <<'PY' || e2e_fail "the item analysis sheet $sheet"
import sys, openpyxl
path, name = sys.argv[1:]
cells = [str(c.value) for row in openpyxl.load_workbook(path).active.iter_rows() for c in row if c.value is not None]
text = "\n".join(cells)
assert name in text, "no test name"
assert "Вопрос 1.1" in text and "Вопрос 2.1" in text, "no questions"
PY

e2e_click $(e2e_wait_place "regrade")
e2e_click $(e2e_wait_place "regradeAsk/fixed")
# A code that is not a number keeps the dialog open, told under the input.
e2e_type "x"
e2e_key Return
sleep 0.5
e2e_wait_place "regradeAsk/fixed" >/dev/null
e2e_key BackSpace
e2e_type "$A21, $B21"
shot staff-regrade-ask
e2e_key Return
expect_dialog "Проверкин Тест Сквозной ($A), попытка 2: балл 50 -> 100, оценка 3 -> 5"
db_becomes "5" "SELECT mark FROM marks WHERE id_account=$A AND id_discipline_to=$D1"
expect_dialog "Оценки записаны."
quit_client

# --- The director: the sheet of the first attempt, picked among two. ---
printf '%s\n' OK OK >"$VESK_DIALOG_SCRIPT"
: >"$VESK_DIALOG_RECORD"
login direktor direktor2026
wait_for_log "^vesk: pages: Студенты"
wait_for_log "^vesk: marks: list"  # empty until a student is chosen
show_student_marks 272 185  # the group's one student
e2e_click $(marks_place $D1 $T1)
e2e_click $(e2e_wait_place "marks/sheet")
e2e_wait_place "attempts/try2" >/dev/null
shot staff-attempt-picker
e2e_click $(e2e_wait_place "attempts/try1")
paper=$(opened 2)
/usr/bin/python3 - "$paper" <<'PY' || e2e_fail "the attempt sheet $paper"
import sys, docx
text = "\n".join(p.text for p in docx.Document(sys.argv[1]).paragraphs)
assert "Проверкин Тест Сквозной" in text, "no student"
assert "Попытка: 1, начата 01.06.2026 10:00:00" in text, "not the first attempt"
assert "балл 50 из 100, оценка 3" in text, "not scored with today's keys"
PY
quit_client
e2e_pass
