#!/usr/bin/env bash
# vesk-admin report item-analysis, regrade and report attempt on a test with stored attempts
# written here as rows: the sheet and the attempt's document are written; the regrade's dry run
# writes nothing; after a key is corrected in the database, the applied run that names the
# corrected answers changes, empties and inserts marks and keeps the ones set by hand, a second
# run writes nothing; a director may read the reports but not regrade.
# Usage: items_cli.sh VESK_ADMIN (under scripts/with-test-db). With ITEMS_KEEP=DIR the sheet
# and the document are copied there.
set -uo pipefail
admin=$1
: "${VESK_TEST_DB_PORT:?run under scripts/with-test-db}"

source "$(dirname "$0")/cli_lib.sh"
admin_in_work_folder "$admin"
cp "$(dirname "$admin")"/rep_*.xlsx "$work/" 2>/dev/null

mkdir "$work/reports"  # the reports go apart from the templates beside the program
cleanup_rows() {
  sql "delete from accounts_list where aname like 'itemclitest%';
       delete from tests where test_name='itemclitest';
       delete from discipline_to where id_discipline in (select id from disciplines where dname='itemclitest');
       delete from disciplines where dname='itemclitest'; delete from faculties where fname='itemclitest'"
}
trap 'cleanup_rows; rm -rf "$work"' EXIT
cleanup_rows
staff_account itemclitest_met 2
staff_account itemclitest_dir 3

# Three groups of one question each; answers a (correct), b, c.
sql "insert into faculties(fname) values ('itemclitest'); insert into disciplines(dname) values ('itemclitest');
     insert into discipline_to(id_faculty, session, id_discipline, id_mark_type)
       select (select max(id) from faculties), 1, (select max(id) from disciplines), 2;
     insert into tests(test_name, qcount, try_count, id_discipline) select 'itemclitest', 3, 3, max(id) from disciplines;
     insert into test_to(id_discipline_to, id_test) select max(id), (select max(id) from tests) from discipline_to;"
test=$(sql "select max(id) from tests where test_name='itemclitest'")
test_to=$(sql "select max(id) from test_to where id_test=$test")
dis_to=$(sql "select id_discipline_to from test_to where id=$test_to")
for g in 1 2 3; do
  sql "insert into test_quests(id_test, qtext, gr_num) values ($test, 'Сколько будет $g + $g? Выберите один ответ.', $g);
       insert into tq_answers(id_quest, atext, is_true) select max(id), '$((2 * g))', 1 from test_quests;
       insert into tq_answers(id_quest, atext, is_true) select max(id), '$((2 * g + 1))', 0 from test_quests;
       insert into tq_answers(id_quest, atext, is_true) select max(id), '$((g * g))', 0 from test_quests;"
done
answer() { sql "select a.id from tq_answers a join test_quests q on q.id=a.id_quest where q.id_test=$test and q.gr_num=$1 order by a.id limit $2, 1"; }

# student NAME CHOICES MARK: one attempt, CHOICES a letter per question (a b c, '-' none), MARK 0 none.
student() {
  sql "insert into accounts_list(aname, apsw, id_priv) values ('itemclitest_$1', '1234567890abcdef', 4);
       insert into accounts_info(id_account, last_name, first_name, middle_name) select max(id), '$1', 'Анна', 'Петровна' from accounts_list;
       insert into log_test_passing(id_test, id_account, try_num, tdate) select $test, max(id), 1, '2026-06-01 10:00:00' from accounts_list;"
  local account
  account=$(sql "select id from accounts_list where aname='itemclitest_$1'")
  for g in 1 2 3; do
    local question
    question=$(sql "select id from test_quests where id_test=$test and gr_num=$g")
    sql "insert into test_quests_to(id_test_quests, id_account, try_num) values ($question, $account, 1)"
    local letter=${2:$((g - 1)):1}
    [ "$letter" = - ] && continue
    local offset=$(($(printf '%d' "'$letter") - 97))
    sql "insert into test_answers_from(id_answer, try_num, id_account, id_test_to) values ($(answer $g $offset), 1, $account, $test_to)"
  done
  [ "$3" -ne 0 ] && sql "insert into marks(mark, id_account, id_discipline_to) values ($3, $account, $dis_to)"
  echo "$account"
}
mark_of() { sql "select coalesce(mark, 'NULL') from marks where id_account=$1 and id_discipline_to=$dis_to"; }

# The marks as the test gave them with answer a correct everywhere (or as staff set them).
yolkina=$(student Ёлкина aaa 5)    # 100 -> 67 after the fix
borisov=$(student Борисов aab 3)   # 67 -> 100
vlasova=$(student Власова abb 0)   # 33 -> 67: a new mark
gusev=$(student Гусев abb 5)       # 33 either side of the fix, 5 set by hand
demina=$(student Дёмина aa- 3)     # 67 either way
ershov=$(student Ершов a-a 3)      # 67 -> 33: the mark is emptied
student Жукова bac 0 >/dev/null
student Зуева aba 4 >/dev/null     # 67 -> 33, but 4 was set by hand

login_as itemclitest_dir
run 0 report item-analysis --test "$test" --out "$work/reports/items.xlsx"
[ -s "$work/reports/items.xlsx" ] || fail "no item-analysis sheet"
run 0 report attempt --account "$borisov" --test "$test" --try 1 --out "$work/reports/attempt.docx"
[ -s "$work/reports/attempt.docx" ] || fail "no attempt sheet"
if [ -n "${ITEMS_KEEP:-}" ]; then cp "$work/reports/items.xlsx" "$work/reports/attempt.docx" "$ITEMS_KEEP/"; fi
run 1 regrade --test "$test"
grep -q 'нет права' "$work/err" || fail "a director regraded: $(cat "$work/err")"

login_as itemclitest_met
key_a=$(answer 3 0)
key_b=$(answer 3 1)
run 0 regrade --test "$test"
grep -q 'оценок к записи: 0' "$work/out" || fail "the keys as they are change marks: $(cat "$work/out")"

# The key of question 3 is corrected in the database: b is right, a is not.
sql "update tq_answers set is_true=0 where id=$key_a; update tq_answers set is_true=1 where id=$key_b"
# Several codes after one --fixed, as its usage says ("--fixed ANSWER ...").
run 0 regrade --test "$test" --fixed "$key_a" "$key_b"
grep -q "Гусев Анна Петровна ($gusev), дисциплина $dis_to: оценка 5 изменена вручную" "$work/out" ||
  fail "the hand-set mark is not listed: $(cat "$work/out")"
grep -q "Ёлкина Анна Петровна ($yolkina), попытка 1: балл 100 -> 67, оценка 5 -> 3" "$work/out" ||
  fail "the changed attempt is not listed: $(cat "$work/out")"
grep -q 'Ничего не записано' "$work/out" || fail "the dry run does not say it wrote nothing"
[ "$(mark_of "$yolkina")" = 5 ] || fail "the dry run wrote a mark"

run 0 regrade --test "$test" --fixed "$key_a,$key_b" --apply
for expected in "$yolkina 3" "$borisov 5" "$vlasova 3" "$gusev 5" "$demina 3" "$ershov NULL"; do
  set -- $expected
  [ "$(mark_of "$1")" = "$2" ] || fail "account $1: mark $(mark_of "$1"), not $2"
done

for again in "" "--fixed $key_a --fixed $key_b"; do
  run 0 regrade --test "$test" $again --apply
  grep -q 'оценок к записи: 0' "$work/out" || fail "a second run ($again) would write: $(cat "$work/out")"
done

run 1 regrade --test "$test" --fixed 999999999
grep -q 'не относится к этому тесту' "$work/err" || fail "a foreign answer was taken: $(cat "$work/err")"
# Among several codes one that is no number is named; a code before any --fixed stays a stray argument.
run 1 regrade --test "$test" --fixed "$key_a" x
grep -q -- '--fixed' "$work/err" || fail "a code that is no number was taken: $(cat "$work/err")"
run 1 regrade "$key_a" --test "$test"
grep -q "лишний аргумент '$key_a'" "$work/err" || fail "a code without --fixed was taken: $(cat "$work/err")"

[ "$failures" -eq 0 ] && echo "items_cli: all checks passed"
exit "$((failures > 0))"
