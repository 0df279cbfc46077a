#!/usr/bin/env bash
# vesk-admin on files made to break it (tests/fixtures/make_hostile_files.py, made afresh here):
# deep nesting, pictures larger than the server takes or the memory holds, one large picture
# shown by forty questions, a FIFO and a folder given as the file, header numbers out of range.
# Each ends with exit 1 and its Russian message (the forty-question dry run reads), within the
# time-out, without a signal, under 1 GB of memory when GNU time can tell, and nothing written.
# Usage: hostile_files_cli.sh VESK_ADMIN SOURCE_DIR (under scripts/with-test-db).
set -uo pipefail
admin=$1
source=$2
: "${VESK_TEST_DB_PORT:?run under scripts/with-test-db}"

source "$(dirname "$0")/cli_lib.sh"
admin_in_work_folder "$admin"
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$source/tests/fixtures/make_hostile_files.py" "$work/files" || { echo "FAIL: no hostile files"; exit 1; }
mkfifo "$work/files/fifo.docx"
mkdir "$work/files/folder.docx"

counts() { sql "select (select count(*) from tests), (select count(*) from test_quests), (select count(*) from test_quests_img), (select count(*) from tq_answers)"; }
sql "insert into disciplines(dname) values ('Враждебные файлы')"
discipline=$(sql "select max(id) from disciplines")
cleanup_rows() {
  sql "delete from tests where id_discipline = $discipline; delete from disciplines where id = $discipline;
       delete from accounts_list where aname = 'hostiletest_adm'"
}
trap 'cleanup_rows; rm -rf "$work"' EXIT
# An administrator may run every command tried here.
staff_account hostiletest_adm 1
login_as hostiletest_adm

# GNU time gives the peak memory; without it only the exit code and the time-out are checked.
measure=()
[ -x /usr/bin/time ] && measure=(/usr/bin/time -o "$work/usage" -f "%e %M")

while IFS='|' read -r expected message args; do
  before=$(counts)
  # shellcheck disable=SC2086
  timeout 30 "${measure[@]}" "$work/vesk-admin" $args >"$work/out" 2>"$work/err"
  code=$?
  [ "$code" -eq "$expected" ] || fail "vesk-admin $args exited $code, not $expected: $(tail -c 300 "$work/err")"
  grep -qF -- "$message" "$work/out" "$work/err" || fail "vesk-admin $args: expected '$message', got: $(cat "$work/out" "$work/err" | tail -c 300)"
  [ "$(counts)" = "$before" ] || fail "vesk-admin $args wrote rows"
  if [ -s "$work/usage" ]; then
    read -r seconds kilobytes < <(tail -n 1 "$work/usage")
    echo "$args: ${seconds} s, $((kilobytes / 1024)) MB"
    # The sanitizers' own bookkeeping counts too; the figure without them is far lower.
    [ "$kilobytes" -lt $((1024 * 1024)) ] || fail "vesk-admin $args took $((kilobytes / 1024)) MB"
  fi
  : >"$work/usage"
done <<CASES
1|вложены глубже 256 уровней|import-test $work/files/deep_cell.docx --discipline $discipline --dry-run
1|Строка 2: рисунок слишком велик: 69 МБ, допустимо|import-test $work/files/big_picture.docx --discipline $discipline
1|: рисунки теста вместе больше 256 МБ|import-test $work/files/repeated_picture.docx --discipline $discipline
0|Вопросов: 40, ответов: 80, рисунков: 40|import-test $work/files/repeated_picture.docx --discipline $discipline --dry-run
1|рисунок в вопросе слишком велик: 8000x8000 точек|import-test $work/files/huge_picture.docx --discipline $discipline --dry-run
1|число -5 вне допустимых пределов (от 1 до 1000)|import-test $work/files/negative_header.docx --discipline $discipline
1|число 100000 вне допустимых пределов (от 1 до 1000)|import-test $work/files/huge_header.docx --discipline $discipline
1|это не файл (канал или устройство)|import-test $work/files/fifo.docx --discipline $discipline --dry-run
1|это папка, а не файл|import-test $work/files/folder.docx --discipline $discipline --dry-run
1|это не файл (канал или устройство)|import-students $work/files/fifo.docx
1|это папка, а не файл|import-plan $work/files/folder.docx
1|значение --discipline должно быть положительным целым числом, а не «0x10»|import-test $work/files/big_picture.docx --discipline=0x10
CASES

[ "$failures" -eq 0 ] || exit 1
echo "hostile files: all refused as expected"
