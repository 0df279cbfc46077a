#!/usr/bin/env bash
# vesk-admin import-test as staff and scripts run it: the program in a folder of its own with a
# main.ini that points at the test server, a document imported and its rows checked with the
# mariadb client, an addition, and failures that exit 1 with the message and write nothing.
# Usage: import_test_cli.sh VESK_ADMIN FIXTURES_DIR (under scripts/with-test-db).
set -uo pipefail
admin=$1
fixtures=$2
: "${VESK_TEST_DB_PORT:?run under scripts/with-test-db}"

source "$(dirname "$0")/cli_lib.sh"
admin_in_work_folder "$admin"
trap 'rm -rf "$work"' EXIT

counts() { sql "select (select count(*) from tests), (select count(*) from test_quests), (select count(*) from tq_answers), (select count(*) from tq_answers_img)"; }

sql "insert into disciplines(dname) values ('Импорт из командной строки')"
discipline=$(sql "select max(id) from disciplines")
cleanup_rows() {
  sql "delete from tests where id_discipline = $discipline; delete from disciplines where id = $discipline;
       delete from accounts_list where aname = 'clitest_met'"
}
trap 'cleanup_rows; rm -rf "$work"' EXIT
# The methodologist who imports tests.
staff_account clitest_met 2
login_as clitest_met

run 0 --help
grep -q "import-test FILE --discipline ID" "$work/out" || fail "--help does not show import-test"

# A new test: the report, then the id.
run 0 import-test "$fixtures/pictures.docx" --discipline "$discipline"
grep -q "Строка 3: рисунок в вопросе пропущен" "$work/out" || fail "no report line for the EMF picture: $(cat "$work/out")"
id=$(sed -n 's/^Тест сохранён: id \([0-9]*\)$/\1/p' "$work/out")
[ -n "$id" ] || fail "no test id in: $(cat "$work/out")"
[ "$(sql "select test_name, qcount, test_time, id_discipline from tests where id = ${id:-0}")" = \
  "$(printf 'Физика, раздел 1\t10\t20\t%s' "$discipline")" ] || fail "tests row of $id"
[ "$(sql "select group_concat(i.letter order by i.id) from test_quests_img i join test_quests q on q.id = i.id_quest where q.id_test = ${id:-0}")" = "19,7" ] ||
  fail "question picture positions"
[ "$(sql "select group_concat(a.is_true order by a.id) from tq_answers a join test_quests q on q.id = a.id_quest where q.id_test = ${id:-0}")" = "1,0,0,1" ] ||
  fail "answers' marks"

# An addition: no tests row, the questions added, the same id printed.
before=$(counts)
run 0 import-test "$fixtures/answers_libreoffice.docx" --discipline "$discipline" --append "${id:-0}"
grep -q "^Вопросы добавлены к тесту id ${id:-0}$" "$work/out" || fail "addition output: $(cat "$work/out")"
[ "$(sql "select count(*) from tests")" = "$(echo "$before" | cut -f1)" ] || fail "the addition wrote a tests row"
[ "$(sql "select count(*) from test_quests where id_test = ${id:-0}")" = 8 ] || fail "the addition's questions"

# A dry run reads and reports, and writes nothing.
before=$(counts)
run 0 import-test "$fixtures/answers.docx" --discipline "$discipline" --dry-run
grep -q "^Вопросов: 6, ответов: 11, рисунков: 0$" "$work/out" || fail "dry-run summary: $(cat "$work/out")"
[ "$(counts)" = "$before" ] || fail "the dry run wrote rows"

# Characters CP1251 lacks are stored as the document has them, from both makers' documents.
for maker in "" _libreoffice; do
  run 0 import-test "$fixtures/symbols$maker.docx" --discipline "$discipline"
  sym=$(sed -n 's/^Тест сохранён: id \([0-9]*\)$/\1/p' "$work/out")
  [ "$(sql "select test_name from tests where id = ${sym:-0}")" = "Математика × Физика: α ≤ β" ] ||
    fail "symbols$maker: the test's name"
  [ "$(sql "select qtext from test_quests where id_test = ${sym:-0}")" = \
    "Чему равно 23 × 4, если π² ≈ 9,87 и α ≤ β? Корень √2, доля ½" ] || fail "symbols$maker: the question"
  answers=$(sql "select group_concat(a.atext order by a.id separator '|') from tq_answers a join test_quests q on q.id = a.id_quest where q.id_test = ${sym:-0}")
  [ "$answers" = "92 ≥ 90|≈ 9,87 ÷ π|😀 中文" ] || fail "symbols$maker: the answers are $answers"
done

# Failures: exit 1, the message on stderr, nothing written.
while IFS='|' read -r message args; do
  before=$(counts)
  # shellcheck disable=SC2086
  run 1 $args
  grep -qF "$message" "$work/err" || fail "vesk-admin $args: expected '$message', got: $(cat "$work/err")"
  [ "$(counts)" = "$before" ] || fail "vesk-admin $args wrote rows"
done <<CASES
Ошибка в таблице 1, строка 2, столбец 2 (вопросов в наборе): вместо числа найдено «десять»|import-test $fixtures/bad_count.docx --discipline $discipline
Ошибка при открытии файла: |import-test $fixtures/truncated.docx --discipline $discipline
неверная кодировка текста в строке 3|import-test $fixtures/malformed_utf8.docx --discipline $discipline
дисциплины с id 999999 нет в базе|import-test $fixtures/answers.docx --discipline 999999
теста с id 999999 нет в базе|import-test $fixtures/answers.docx --discipline $discipline --append 999999
не указана дисциплина|import-test $fixtures/answers.docx
неизвестный параметр --force|import-test $fixtures/answers.docx --discipline $discipline --force
неизвестная команда|import-tests
CASES

# A server that cannot be reached: the message, exit 1.
printf '[Main]\r\nServer=127.0.0.1\r\nPort=1\r\n' >"$work/main.ini"
run 1 import-test "$fixtures/answers.docx" --discipline "$discipline"
grep -q "Нет соединения с сервером!" "$work/err" || fail "no connection message: $(cat "$work/err")"

[ "$failures" -eq 0 ] && echo "import_test_cli: all checks passed"
exit $((failures > 0))
