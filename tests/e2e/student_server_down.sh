#!/usr/bin/env bash
# End to end: the server is stopped while a student takes a test (a throwaway server of this
# test's own, so the others are not disturbed). "Завершить тест" asks about the connection;
# giving up writes the result file beside the program: checked line by line here, its check
# value recomputed here; nothing of the attempt's end reached the database.
# Usage: student_server_down.sh PATH/TO/vesk   (under scripts/with-test-db, for the environment)
set -euo pipefail
vesk_build=$(cd "$(dirname "$1")" && pwd)
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/student_lib.sh"
root=$(cd "$(dirname "$0")/../.." && pwd)

A=9301
T1=$((A * 10 + 1))
export VESK_DB_DIR="$E2E_TMP/db"
VESK_DB_PORT=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
export VESK_DB_PORT VESK_DB_DEMO=0
export VESK_TEST_DB_SOCKET="$VESK_DB_DIR/mysqld.sock" VESK_TEST_DB_CA="$VESK_DB_DIR/ca.pem"
trap '"$root/scripts/db" stop >/dev/null 2>&1 || true; e2e_cleanup' EXIT
"$root/scripts/db" start >/dev/null || e2e_fail "the test's own server did not start"
seed_student $A
prepare_app "$VESK_DB_PORT"
export VESK_DEBUG=1 VESK_DIALOG_SCRIPT="$E2E_TMP/dialogs.script" VESK_DIALOG_RECORD="$E2E_TMP/dialogs.record"
e2e_start_display 1280x800x24

# Start, loaded, the finish question, the first loss of the connection, then give up.
start_as_student $A OK OK Завершить OK Отмена
e2e_click $(tab_place 2)
double_click $(row_place current-tests 1)
wait_for_log "^vesk: test: started $T1 attempt 1"
sleep 0.5
# One wrong answer in every question in view: score 0, and answers for the file.
chosen=()
last_question=""
while read -r question answer x y; do
  [ "$question" != "$last_question" ] || continue
  [ "$(db_value "SELECT is_true FROM tq_answers WHERE id=$answer")" = 0 ] || continue
  e2e_click "$x" "$y"
  chosen+=("$answer")
  last_question=$question
done < <(answer_places)
[ "${#chosen[@]}" -gt 0 ] || e2e_fail "no answer was in view"

"$root/scripts/db" stop >/dev/null
e2e_click 826 628
wait_for_log "^vesk: test: result file " 60
file=$(grep "^vesk: test: result file " "$E2E_ARTIFACTS/program.log" | head -n 1 | sed 's/^vesk: test: result file //')
[ "$file" = "$app/Res/${A}_${T1}_1.veskres" ] || e2e_fail "result file $file"
expect_dialog "Нет связи с БД. Ответы сохранены в файл $file\\rОтправьте его, пожалуйста, по электронной почте в ВЕСК."
# The score is the server's to give: none is shown while it is away.
! grep -q "Вам удалось набрать" "$E2E_TMP/dialogs.record" || e2e_fail "a score was shown without the server"

# Line by line: CR LF after every line; the check value is recomputed here.
/usr/bin/python3 - "$file" "$A" "$T1" "${chosen[@]}" <<'PY' || e2e_fail "the result file is wrong: $(od -c "$file" | head -20)"
import sys
data = open(sys.argv[1], "rb").read()
account, test_to, answers = sys.argv[2], sys.argv[3], sys.argv[4:]
assert data.endswith(b"\r\n"), "no CR LF at the end"
lines = data[:-2].split(b"\r\n")
expected = [account.encode(), test_to.encode(), b"1"] + [a.encode() for a in answers]
assert lines[:-1] == expected, (lines, expected)
body = data[: data.rindex(b"\r\n", 0, len(data) - 2) + 2]
words = []
for i in range(0, len(body), 4):
    group = body[i:i + 4]
    folded = 0
    for byte in group:
        folded = folded * 2 + byte
    words.append(0 if len(group) == 3 else folded)
m1, m2 = 0x2F4F8FBF, 0x12345678
for w in words:
    m1, m2 = (m1 * w) & 0xFFFFFFFF, (m2 * w) & 0xFFFFFFFF
check = "%08X%08X" % ((m1 * m2) & 0xFFFFFFFF, m1 ^ m2)
assert lines[-1] == check.encode(), (lines[-1], check)
PY
quit_client

# Nothing of the attempt's end reached the database.
"$root/scripts/db" start >/dev/null
[ "$(db_value "SELECT COUNT(*) FROM test_answers_from WHERE id_account=$A")" = 0 ] || e2e_fail "answers were stored"
[ "$(db_value "SELECT COUNT(*) FROM marks WHERE id_account=$A AND id_discipline_to=$((A * 10 + 1))")" = 0 ] ||
  e2e_fail "a mark was stored"
e2e_pass
