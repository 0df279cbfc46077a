#!/usr/bin/env bash
# vesk-admin verify-result and import-result on result files written here as the test run writes
# them (the check value computed by a model of the hash in python): a good file checked, stored
# once and refused the second time; a changed digit refused as damaged; an unprotected file
# (text length 3 mod 4) reported with exit 2 and stored only with --force; a mixed batch stores
# the good file and names the bad one.
# Usage: result_cli.sh VESK_ADMIN (under scripts/with-test-db).
set -uo pipefail
admin=$1
: "${VESK_TEST_DB_PORT:?run under scripts/with-test-db}"

source "$(dirname "$0")/cli_lib.sh"
admin_in_work_folder "$admin"

cleanup_rows() {
  sql "delete from accounts_list where aname like 'resclitest%';
       delete from tests where test_name='resclitest';
       delete from discipline_to where id_discipline in (select id from disciplines where dname='resclitest');
       delete from disciplines where dname='resclitest'; delete from faculties where fname='resclitest'"
}
trap 'cleanup_rows; rm -rf "$work"' EXIT
cleanup_rows
# The methodologist who imports result files (the pattern of cleanup_rows removes the account).
staff_account resclitest_met 2
login_as resclitest_met

sql "insert into faculties(fname) values ('resclitest'); insert into disciplines(dname) values ('resclitest');
     insert into discipline_to(id_faculty, session, id_discipline)
       select (select max(id) from faculties), 1, (select max(id) from disciplines);
     insert into tests(test_name, qcount, try_count) values ('resclitest', 1, 3);
     insert into test_to(id_discipline_to, id_test) select max(id), (select max(id) from tests) from discipline_to;
     insert into test_quests(id_test, qtext) select max(id), 'q' from tests;
     insert into tq_answers(id_quest, atext, is_true) select max(id), 'right', 1 from test_quests;
     insert into tq_answers(id_quest, atext, is_true) select max(id), 'wrong', 0 from test_quests;"
test_to=$(sql "select max(id) from test_to")
right=$(sql "select min(a.id) from tq_answers a join test_quests q on q.id=a.id_quest join tests t on t.id=q.id_test where t.test_name='resclitest'")

# make_file ACCOUNT TRY ANSWER... > file: the bytes the test run writes.
make_file() {
  /usr/bin/python3 - "$@" <<'PY'
import sys
M = 0xFFFFFFFF
def password_hash(b):
    n = len(b)
    words = [0] * (n // 4 + (1 if n % 4 else 0))
    acc, shift, w = 0, 0, 0
    for i in range(1, n + 1):
        acc = ((acc << shift) + b[i - 1]) & M
        shift = 1
        if i % 4 == 0:
            words[w] = acc; w += 1; acc = 0; shift = 0
    if n % 4 in (1, 2):
        words[-1] = acc
    m1, m2 = 0x2F4F8FBF, 0x12345678
    for x in words:
        m1 = m1 * x & M; m2 = m2 * x & M
    return "%08X%08X" % (m1 * m2 & M, m1 ^ m2)
account, test_to, try_num, *answers = sys.argv[1:]
body = "".join(v + "\r\n" for v in [account, test_to, try_num, *answers]).encode("cp1251")
sys.stdout.buffer.write(body + password_hash(body).encode() + b"\r\n")
PY
}
# text_length ACCOUNT: the length of the text before the check value.
text_length() { echo $(( ${#1} + 2 + ${#test_to} + 2 + 3 + ${#right} + 2 )); }

# Two students with attempt 1 of the one question: one whose file the check value protects, one
# whose file it cannot (the account id's number of digits sets the length).
protected_id=""
unprotected_id=""
for id in 910001 9100001 91000001 910000001; do
  if [ $(( $(text_length $id) % 4 )) -eq 3 ]; then [ -z "$unprotected_id" ] && unprotected_id=$id
  else [ -z "$protected_id" ] && protected_id=$id; fi
done
for id in $protected_id $unprotected_id; do
  sql "insert into accounts_list(id, aname, apsw, is_active, id_priv) values ($id, 'resclitest$id', 'F00DF00DF00DF00D', 1, 4);
       insert into test_quests_to(id_test_quests, id_account, try_num)
         select id_quest, $id, 1 from tq_answers where id=$right;
       insert into log_test_passing(id_test, id_account, try_num, tdate)
         select id, $id, 1, now() from tests where test_name='resclitest'"
done

good="$work/${protected_id}_${test_to}_1.veskres"
make_file "$protected_id" "$test_to" 1 "$right" >"$good"
unprotected="$work/${unprotected_id}_${test_to}_1.veskres"
make_file "$unprotected_id" "$test_to" 1 "$right" >"$unprotected"
damaged="$work/damaged.veskres"
sed 's/^1\r$/2\r/' "$good" >"$damaged"  # the attempt number changed, the check value kept
cmp -s "$good" "$damaged" && fail "the damaged copy is not changed"
marks() { sql "select coalesce(group_concat(mark), '') from marks where id_account=$1"; }
answers() { sql "select count(*) from test_answers_from where id_account=$1"; }

run 0 verify-result "$good"
grep -qF "годен к импорту: учётная запись $protected_id, тест $test_to, попытка 1, ответов 1, 100 баллов, оценка 5" "$work/out" ||
  fail "verify output: $(cat "$work/out")"
[ "$(answers "$protected_id")" = 0 ] || fail "verify-result wrote answers"

run 1 verify-result "$damaged"
grep -qF "повреждён" "$work/out" || fail "damaged verdict: $(cat "$work/out")"
grep -qF "damaged.veskres" "$work/err" || fail "the damaged file is not named: $(cat "$work/err")"

run 2 verify-result "$unprotected" "$good"
grep -qF "не защищён контрольным значением" "$work/out" || fail "unprotected verdict: $(cat "$work/out")"

# A batch: the good file stored, the damaged one named, exit 1.
run 1 import-result "$good" "$damaged"
grep -qF "принят: учётная запись $protected_id" "$work/out" || fail "import output: $(cat "$work/out")"
grep -qF "не импортированы: $damaged" "$work/err" || fail "failed files: $(cat "$work/err")"
[ "$(marks "$protected_id")" = 5 ] || fail "mark after import: $(marks "$protected_id")"
[ "$(answers "$protected_id")" = 1 ] || fail "answers after import"

run 1 import-result "$good"
grep -qF "уже импортирован" "$work/out" || fail "second import: $(cat "$work/out")"
[ "$(answers "$protected_id")" = 1 ] || fail "the second import wrote answers"

run 1 import-result "$unprotected"
[ "$(answers "$unprotected_id")" = 0 ] || fail "an unprotected file was stored without --force"
run 0 import-result --force "$unprotected"
[ "$(marks "$unprotected_id")" = 5 ] || fail "the forced import's mark"

run 1 import-result
grep -qF "не указаны файлы результатов" "$work/err" || fail "no files: $(cat "$work/err")"

[ "$failures" -eq 0 ] && echo "result_cli: all checks passed"
exit $((failures > 0))
