#!/usr/bin/env bash
# End to end: a methodologist on the "Тесты" and "Дисциплины" pages of the real client under
# Xvfb against the private test database. A Word test made here with python-docx is imported
# through the loader window ("Новый тест", the document chosen through the scripted file dialog,
# a discipline picked in its combo); the test is found at the top of "Тесты" and viewed whole;
# it is attached to a plan row of "Дисциплины" and detached again. Each step is checked in the
# database. Screenshots of the loader and the view are saved into $E2E_SHOTS when it is set.
# Usage: staff_methodologist.sh PATH/TO/vesk   (run under scripts/with-test-db)
set -euo pipefail
vesk_build=$(cd "$(dirname "$1")" && pwd)
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/student_lib.sh"
[ -n "${VESK_TEST_DB_PORT:-}" ] || e2e_fail "no test database: run it under scripts/with-test-db"

A=9601
NAME="0 Тест методиста $A"  # sorts first on "Тесты"
DIS_TO=$((A * 10 + 1))
# A speciality and a discipline of the test's own whose names sort first in their combo boxes,
# and one plan row of that discipline.
unseed() {
  db_root -e "DELETE FROM tests WHERE test_name = '$NAME'; DELETE FROM discipline_to WHERE id = $DIS_TO;
    DELETE FROM disciplines WHERE id = $A; DELETE FROM faculties WHERE id = $A;" 2>/dev/null || true
}
unseed
trap 'unseed; e2e_cleanup' EXIT
db_root -e "INSERT INTO faculties(id, fname, id_parent) VALUES ($A, '0 Специальность e2e $A', 1);
  INSERT INTO disciplines(id, dname) VALUES ($A, '0 Дисциплина e2e $A');
  INSERT INTO discipline_to(id, id_faculty, session, gr_num, id_discipline, project, id_mark_type)
    VALUES ($DIS_TO, $A, 1, 1, $A, NULL, 2);" || e2e_fail "could not seed"
prepare_app "$VESK_TEST_DB_PORT"
# SDL reads the presses of a double click when the program takes its events: on a loaded machine
# they may be read more than the usual half second apart.
export SDL_MOUSE_DOUBLE_CLICK_TIME=1500
export VESK_DEBUG=1 VESK_DIALOG_SCRIPT="$E2E_TMP/dialogs.script" VESK_DIALOG_RECORD="$E2E_TMP/dialogs.record"
e2e_start_display 1280x800x24

# The test document: table 1 the header (name, questions per set, minutes), table 2 a heading
# row and one row per question (group, text, answers with "+" before the right ones).
document="$E2E_TMP/Тест методиста.docx"
/usr/bin/python3 - "$document" "$NAME" <<'PY' || e2e_fail "could not make the Word document"
import sys
import docx
path, name = sys.argv[1:]
d = docx.Document()
header = d.add_table(rows=3, cols=2)
for row, (label, value) in enumerate((("Название", name), ("Вопросов", "2"), ("Время", "15"))):
    header.cell(row, 0).text = label
    header.cell(row, 1).text = value
d.add_paragraph("Вопросы")
questions = d.add_table(rows=1, cols=3)
for column, text in enumerate(("Группа", "Вопрос", "Ответы")):
    questions.cell(0, column).text = text
for group, question, answers in (("1", "Сколько будет 2 + 2?", ["+4", "5"]),
                                 ("1", "Столица России?", ["+Москва", "Казань;"]),
                                 ("2", "Чётные числа", ["+2", "+4", "7"])):
    cells = questions.add_row().cells
    cells[0].text = group
    cells[1].text = question
    cells[2].paragraphs[0].text = answers[0]
    for answer in answers[1:]:
        cells[2].add_paragraph(answer)
d.save(path)
PY

# The form (1024 x 720) lies at (128, 40) of the display; coordinates below are the form's.
TAB_DISCIPLINES=(549 89); TAB_TESTS=(622 89)
BTN_FIRST=(249 123)               # first tool-bar button of a page's upper list
CHOOSER_NEW=(512 350)             # "Новый тест" of the 240 x 132 chooser
LOADER_LOAD=(184 124)             # "Загрузить..." of the 800 x 600 loader
LOADER_ARROW=(728 160); LOADER_FIRST=(540 181)
LOADER_OK=(744 628)
ATTACH_OK=(594 448)               # OK of the 500 x 240 test choice
TESTS_ADD=(639 425); TESTS_REMOVE=(667 425)  # tool bar of the plan row's tests
TESTS_ROW1=(700 487)

# Every dialog takes the next answer: the document, then OK for the rest.
printf '%s\n' "$document" >"$VESK_DIALOG_SCRIPT"
: >"$VESK_DIALOG_RECORD"
e2e_start_program "ВЕСК РАВН" "$app/vesk"
wait_for_log "^vesk: first frame shown"
e2e_click 588 334; e2e_type metodist
e2e_click 588 364; e2e_type metod2026
e2e_key Return
wait_for_log "^vesk: pages: Факультеты и специальности | Студенты | Дисциплины | Тесты"
sleep 0.5

# Import through the loader.
e2e_click "${TAB_TESTS[@]}"
sleep 0.3
e2e_click "${BTN_FIRST[@]}"
e2e_click "${CHOOSER_NEW[@]}"
sleep 0.5
e2e_click "${LOADER_LOAD[@]}"
expect_dialog "open|Загрузка теста|"
wait_for_log "^vesk: loader: Прочитано. Вопросов: 3, ответов: 7, рисунков: 0. Замечаний нет."
sleep 0.5
# The combo's arrow opens the list: a press on the item closer than the double-click distance
# to the opening press would be a double click, which picks nothing.
e2e_click "${LOADER_ARROW[@]}"
e2e_click "${LOADER_FIRST[@]}"
sleep 0.3
shot staff-test-loader
e2e_click "${LOADER_OK[@]}"
db_becomes "1" "SELECT COUNT(*) FROM tests WHERE test_name = '$NAME'"
test_id=$(db_value "SELECT id FROM tests WHERE test_name = '$NAME'")
expect_dialog "Тест «$NAME» сохранён, № $test_id."  # the save says what it made
[ "$(db_value "SELECT CONCAT(qcount, ' ', test_time, ' ', id_discipline) FROM tests WHERE id = $test_id")" = "2 15 $A" ] ||
  e2e_fail "the test's header: $(db_value "SELECT qcount, test_time, id_discipline FROM tests WHERE id = $test_id")"
[ "$(db_value "SELECT GROUP_CONCAT(CONCAT(q.gr_num, ':', (SELECT GROUP_CONCAT(a.is_true ORDER BY a.id SEPARATOR '')
      FROM tq_answers a WHERE a.id_quest = q.id)) ORDER BY q.id) FROM test_quests q WHERE q.id_test = $test_id")" = "1:10,1:10,2:110" ] ||
  e2e_fail "the questions as stored: $(db_value "SELECT id, gr_num, qtext FROM test_quests WHERE id_test = $test_id")"

# Found at the top of "Тесты" and viewed whole.
sleep 0.5
double_click 400 185
wait_for_log "^vesk: tests: view $test_id questions 3\$"
sleep 0.5
shot staff-test-view
e2e_key Escape
sleep 0.3

# Attached to the plan row of the discipline, then detached.
e2e_click "${TAB_DISCIPLINES[@]}"
sleep 0.3
e2e_click 400 185  # the speciality's one plan row
e2e_click "${TESTS_ADD[@]}"
sleep 0.3
e2e_screenshot attach >/dev/null
e2e_click "${ATTACH_OK[@]}"
db_becomes "$test_id" "SELECT GROUP_CONCAT(id_test) FROM test_to WHERE id_discipline_to = $DIS_TO"
sleep 0.5
shot staff-disciplines-test-attached
e2e_click "${TESTS_ROW1[@]}"
e2e_click "${TESTS_REMOVE[@]}"
expect_dialog "Удалить тест из списка?"
db_becomes "0" "SELECT COUNT(*) FROM test_to WHERE id_discipline_to = $DIS_TO"
[ "$(grep -c "^message|" "$VESK_DIALOG_RECORD")" = 2 ] || e2e_fail "messages besides the save's and the confirmation: $(cat "$VESK_DIALOG_RECORD")"
quit_client
e2e_pass
