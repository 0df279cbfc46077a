#!/usr/bin/env bash
# vesk-admin list prints the ids the other commands ask for: a table with headings, --csv for
# scripts (quoted where a name holds a comma or a quote, an apostrophe before a name a
# spreadsheet would take for a formula), students of one group with --group; a consultant may
# list and see the exam's rows but not give time, a student may not list; a wrong list or option
# is refused.
# Usage: list_cli.sh VESK_ADMIN (under scripts/with-test-db).
set -uo pipefail
admin=$1
: "${VESK_TEST_DB_PORT:?run under scripts/with-test-db}"

source "$(dirname "$0")/cli_lib.sh"
admin_in_work_folder "$admin"

cleanup_rows() {
  sql "delete from group_struct where id_account in (select id from accounts_list where aname like 'listtest%');
       delete from accounts_info where id_account in (select id from accounts_list where aname like 'listtest%');
       delete from accounts_list where aname like 'listtest%';
       delete from \`groups\` where gname like 'ЛСТ-%'"
}
trap 'cleanup_rows; rm -rf "$work"' EXIT
cleanup_rows
staff_account listtest_con 5
staff_account listtest_stu 4
sql "insert into \`groups\`(gname, id_faculty, cdate) values ('ЛСТ-1', 2, '2025-09-01'), ('ЛСТ-2, \"вечер\"', 2, '2025-09-01')"
g1=$(sql "select id from \`groups\` where gname = 'ЛСТ-1'")
g2=$(sql "select id from \`groups\` where gname like 'ЛСТ-2%'")
stu=$(sql "select id from accounts_list where aname = 'listtest_stu'")
sql "insert into accounts_info(id_account, last_name, first_name, middle_name) values ($stu, 'Ёлкина', 'Анна', 'Юрьевна');
     insert into group_struct(id_account, id_group) values ($stu, $g1)"

login_as listtest_con
run 0 list groups
head -n 1 "$work/out" | grep -q "^id  *Группа  *Специальность  *Студентов$" || fail "groups heading: $(head -n 1 "$work/out")"
grep -q "^$g1  *ЛСТ-1  .*  1$" "$work/out" || fail "group ЛСТ-1 with its one student: $(cat "$work/out")"

run 0 list groups --csv
head -n 1 "$work/out" | grep -qx "id,name,speciality,students" || fail "csv heading: $(head -n 1 "$work/out")"
grep -qF "$g2,\"ЛСТ-2, \"\"вечер\"\"\"," "$work/out" || fail "csv quoting: $(grep ЛСТ-2 "$work/out")"

run 0 list students --group "$g1" --csv
[ "$(cat "$work/out")" = "id,name,login,grp,group_id
$stu,Ёлкина Анна Юрьевна,listtest_stu,ЛСТ-1,$g1" ] || fail "students of ЛСТ-1: $(cat "$work/out")"

run 0 list students --group "$g2"
[ "$(wc -l <"$work/out")" -eq 1 ] || fail "an empty group lists its heading only: $(cat "$work/out")"

# A name typed as a formula opens as text in a spreadsheet.
sql "update accounts_info set last_name = '=WEBSERVICE(1)' where id_account = $stu"
run 0 list students --group "$g1" --csv
tail -n 1 "$work/out" | grep -qF "$stu,'=WEBSERVICE(1) Анна Юрьевна," || fail "formula kept: $(cat "$work/out")"

run 0 exam status --csv
head -n 1 "$work/out" | grep -q "^log_id,account_id,student,group,test_id,test,try," || fail "exam heading: $(head -n 1 "$work/out")"
run 1 exam extend --account "$stu" --test 1 --minutes 5
grep -qF "нет идущей попытки" "$work/err" || fail "extend without a running attempt: $(cat "$work/err")"

for what in tests disciplines; do
  run 0 list "$what" --csv
  [ "$(tail -n +2 "$work/out" | wc -l)" -eq "$(sql "select count(*) from $what")" ] ||
    fail "list $what: one line per row: $(cat "$work/out")"
done

# Refusals: no list, an unknown one, --group elsewhere, a bad id, a student's login.
while IFS='|' read -r args message; do
  # shellcheck disable=SC2086
  run 1 list $args
  grep -qF -- "$message" "$work/err" || fail "list $args: $(cat "$work/err")"
done <<'CASES'
|укажите один список
marks|нет списка "marks"
groups --group 1|--group относится только к списку students
students --group x|--group
students --group 999999|группа с кодом 999999 не найдена
CASES
login_as listtest_stu
run 1 list groups
[ -s "$work/out" ] && fail "a student's login listed: $(cat "$work/out")"

[ "$failures" -eq 0 ] && echo "list_cli: all checks passed"
exit $((failures > 0))
