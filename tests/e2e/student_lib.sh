# Shared pieces of the student end-to-end tests (sourced after harness.sh): a student of its own
# with its own group, disciplines, tests and files in the test database, so the tests run beside
# each other; the client started as that student; the expected score worked out here from the
# stored question set, independently of the program.
#
# The student's data (A = the account id the test chooses, login "e2e<A>", password "stud2026"):
#   group A, started 7 months ago: the current session is 2
#   discipline_to 10A+1  session 2, "Высшая математика" (exam), no mark: tests T1 (road), T3
#   discipline_to 10A+2  session 2, "Информатика" (pass/fail), mark 5: test T1
#   discipline_to 10A+3  session 1, "Экономическая теория" (exam), no mark (a debt): T1, T2
#   discipline_to 10A+4  session 1, "История России" (pass/fail), mark 4 ("зачтено")
#   T1 = test 10A+1: 2 questions per set, 3 sets, 20 minutes; groups 1 and 2 of three questions
#        each; in every question answer "a" is right; question 2 of each group has two right
#        answers ("a" and "b") of three
#   T2 = test 10A+2: as T1, with three attempts already logged for the student
#   T3 = test 10A+3: as T1 with a time limit of one minute
#   a file "Задание.bin" of bytes 00 FF 0D 0A ... on discipline 10A+1

STUDENT_PASSWORD=stud2026

db_root() { mariadb --no-defaults --socket="$VESK_TEST_DB_SOCKET" -uroot --default-character-set=utf8mb4 ravn "$@"; }
db_value() { db_root -N -B -e "$1"; }

# The data above for account $1.
seed_student() {
  local a=$1
  local t
  {
    # The disciplines of the demo data, for a server started without it.
    echo "INSERT IGNORE INTO disciplines(id, dname) VALUES (1, 'Высшая математика'), (2, 'Информатика'),
      (3, 'История России'), (5, 'Экономическая теория');"
    echo "INSERT INTO faculties(id, fname, id_parent) VALUES ($a, 'Специальность e2e $a', NULL);"
    echo "INSERT INTO \`groups\`(id, gname, id_faculty, cdate) VALUES ($a, 'E2E-$a', $a, DATE_SUB(DATE_FORMAT(CURDATE(), '%Y-%m-01'), INTERVAL 7 MONTH));"
    echo "INSERT INTO accounts_list(id, aname, apsw, is_active, id_priv) VALUES ($a, 'e2e$a', '275DC080302D3984', 1, 4);"
    echo "INSERT INTO accounts_info(id_account, last_name, first_name, middle_name) VALUES ($a, 'Проверкин', 'Тест', 'Сквозной');"
    echo "INSERT INTO group_struct(id_account, id_group) VALUES ($a, $a);"
    echo "INSERT INTO discipline_to(id, id_faculty, session, gr_num, id_discipline, project, id_mark_type) VALUES
      ($((a * 10 + 1)), $a, 2, 1, 1, NULL, 2), ($((a * 10 + 2)), $a, 2, 2, 2, NULL, 1),
      ($((a * 10 + 3)), $a, 1, 1, 5, '+', 2), ($((a * 10 + 4)), $a, 1, 2, 3, NULL, 1);"
    echo "INSERT INTO marks(mark, id_account, id_discipline_to) VALUES (5, $a, $((a * 10 + 2))), (4, $a, $((a * 10 + 4)));"
    for t in 1 2 3; do
      local id=$((a * 10 + t)) time=20
      [ "$t" -eq 3 ] && time=1
      echo "INSERT INTO tests(id, test_name, test_note, qcount, test_time, id_discipline, try_count) VALUES ($id, 'Тест $t студента $a', '', 2, $time, 1, 3);"
      local g q
      for g in 1 2; do
        for q in 1 2 3; do
          local qid=$((id * 100 + g * 10 + q))
          echo "INSERT INTO test_quests(id, id_test, qtext, gr_num) VALUES ($qid, $id, 'Вопрос $g.$q', $g);"
          if [ "$q" -eq 2 ]; then
            echo "INSERT INTO tq_answers(id, id_quest, atext, is_true) VALUES ($((qid * 10 + 1)), $qid, 'a', 1), ($((qid * 10 + 2)), $qid, 'b', 1), ($((qid * 10 + 3)), $qid, 'c', 0);"
          else
            echo "INSERT INTO tq_answers(id, id_quest, atext, is_true) VALUES ($((qid * 10 + 1)), $qid, 'a', 1), ($((qid * 10 + 2)), $qid, 'b', 0);"
          fi
        done
      done
    done
    echo "INSERT INTO test_to(id, id_discipline_to, id_test) VALUES
      ($((a * 10 + 1)), $((a * 10 + 1)), $((a * 10 + 1))), ($((a * 10 + 2)), $((a * 10 + 1)), $((a * 10 + 3))),
      ($((a * 10 + 3)), $((a * 10 + 2)), $((a * 10 + 1))),
      ($((a * 10 + 4)), $((a * 10 + 3)), $((a * 10 + 1))), ($((a * 10 + 5)), $((a * 10 + 3)), $((a * 10 + 2)));"
    echo "INSERT INTO log_test_passing(id_test, id_account, try_num, tdate) VALUES
      ($((a * 10 + 2)), $a, 1, NOW()), ($((a * 10 + 2)), $a, 2, NOW()), ($((a * 10 + 2)), $a, 3, NOW());"
    echo "INSERT INTO discipline_attach(id_discipline_to, attach_name, attach_fname, attach_size, attach_body, attach_date) VALUES
      ($((a * 10 + 1)), '', 'Задание.bin', 8, 0x00FF0D0A41C0E8FF, CURDATE());"
  } | db_root || e2e_fail "could not seed the student $a"
}

# Removes what seed_student and the program wrote for account $1.
unseed_student() {
  local a=$1
  db_root -e "DELETE FROM test_answers_from WHERE id_account=$a; DELETE FROM log_test_passing WHERE id_account=$a;
    DELETE FROM test_quests_to WHERE id_account=$a; DELETE FROM marks WHERE id_account=$a;
    DELETE FROM tests WHERE id BETWEEN $((a * 10 + 1)) AND $((a * 10 + 3));
    DELETE FROM discipline_to WHERE id_faculty=$a; DELETE FROM group_struct WHERE id_account=$a;
    DELETE FROM \`groups\` WHERE id=$a; DELETE FROM faculties WHERE id=$a;
    DELETE FROM accounts_list WHERE id=$a;" 2>/dev/null || true
}

# A copy of the program in a folder of our own, with main.ini for port $1 (and a phone number).
prepare_app() {
  app="$E2E_TMP/app"
  mkdir -p "$app"
  cp "$vesk_build/vesk" "$app/"
  cp -r "$vesk_build/Img" "$vesk_build/fonts.conf" "$app/"
  printf '[Main]\r\nServer=127.0.0.1\r\nPort=%s\r\nSslCa=%s\r\nCentrePhone=+7 (495) 000-00-00\r\n' "$1" "$VESK_TEST_DB_CA" \
    >"$app/main.ini"
}

wait_for_log() {  # pattern [seconds, 30 by default: a loaded machine runs the program slowly]
  local i
  for i in $(seq $((${2:-30} * 10))); do
    grep -q -- "$1" "$E2E_ARTIFACTS/program.log" && return 0
    sleep 0.1
  done
  e2e_fail "the program never said \"$1\"; it said: $(cat "$E2E_ARTIFACTS/program.log")"
}

# Starts the client with the dialog answers given as arguments and logs the student $1 in.
start_as_student() {
  local a=$1
  shift
  printf '%s\n' "$@" >"$VESK_DIALOG_SCRIPT"
  : >"$VESK_DIALOG_RECORD"
  e2e_start_program "ВЕСК РАВН" "$app/vesk"
  wait_for_log "^vesk: first frame shown"
  sleep 0.5
  shot login-window
  e2e_click 588 334
  e2e_type "e2e$a"
  e2e_click 588 364
  e2e_type "$STUDENT_PASSWORD"
  e2e_key Return
  wait_for_log "^vesk: cabinet: shown"
  # The lists are built before the screen shows them.
  sleep 1
}

quit_client() {
  kill "$E2E_PROGRAM_PID" 2>/dev/null || true
  wait "$E2E_PROGRAM_PID" 2>/dev/null || true
}

# "x y" of a tab (1-based) or of row $2 of a cabinet list, as the program's widget tree says.
tab_place() { e2e_wait_place "tab$1"; }
row_place() { e2e_wait_place "$1/row$2"; }

# "<question> <answer id> <x> <y>" of each answer check box of the running attempt that is
# wholly in view (question 1-based), in the order of the test.
answer_places() {
  e2e_tree | awk '$6 == "whole" { n = split($1, part, "/")
    if (n >= 2 && part[n - 1] ~ /^question[0-9]+$/ && part[n] ~ /^answer[0-9]+$/)
      print substr(part[n - 1], 9), substr(part[n], 7), $2 + int($4 / 2), $3 + int($5 / 2) }'
}

double_click() {
  xdotool mousemove --window "$E2E_WINDOW" "$(e2e_dev "$1")" "$(e2e_dev "$2")" click --repeat 2 --delay 80 1
  sleep 0.5
}

# A dialog with the text $1 (as the record writes it, "\r" for a line break) is shown within 30 s.
expect_dialog() {
  local i
  for i in $(seq 300); do
    grep -qF -- "$1" "$VESK_DIALOG_RECORD" && return 0
    sleep 0.1
  done
  e2e_fail "no dialog said \"$1\"; shown: $(cat "$VESK_DIALOG_RECORD")"
}

# The Russian form of "балл" for a number, worked out here.
ball_form() {
  local n=$1 d h
  d=$((n % 10))
  h=$((n % 100))
  if [ "$h" -ge 10 ] && [ "$h" -le 19 ]; then echo " баллов"
  elif [ "$d" -eq 1 ]; then echo " балл"
  elif [ "$d" -ge 2 ] && [ "$d" -le 4 ]; then echo " балла"
  else echo " баллов"; fi
}

# Score of attempt $3 of account $1 at test $2 when the answers with the ids in $4 (blank
# separated) are marked: every question of the stored set weighs the same; a question earns
# right / (correct + wrong chosen); rounded half to even. Prints "score mark".
expected_score() {
  db_value "SELECT tq.id, a.id, a.is_true FROM test_quests_to tqt JOIN test_quests tq ON tq.id = tqt.id_test_quests
            JOIN tq_answers a ON a.id_quest = tq.id WHERE tqt.id_account = $1 AND tqt.try_num = $3 AND tq.id_test = $2
            ORDER BY tq.id, a.id" |
    /usr/bin/python3 -c '
import sys
chosen = set(int(x) for x in sys.argv[1].split())
questions = {}
for line in sys.stdin:
    q, a, t = (int(x) for x in line.split())
    questions.setdefault(q, []).append((a, t))
set_size = int(sys.argv[2])
total = 0.0
for answers in questions.values():
    correct = sum(1 for a, t in answers if t == 1)
    right = sum(1 for a, t in answers if a in chosen and t == 1)
    wrong = sum(1 for a, t in answers if a in chosen and t != 1)
    if right + wrong:
        total += right / (correct + wrong)
score = round(total / set_size * 100) if set_size else 0
mark = 2 if score < 50 else 3 if score < 70 else 4 if score < 90 else 5
print(score, mark)' "$4" "$(db_value "SELECT COUNT(*) FROM test_quests_to tqt JOIN test_quests tq ON tq.id = tqt.id_test_quests WHERE tqt.id_account = $1 AND tqt.try_num = $3 AND tq.id_test = $2")"
}

# The staff tests' shared steps.
shot() {  # name: the program's window for the README, when asked for
  [ -n "${E2E_SHOTS:-}" ] || return 0
  import -window "$E2E_WINDOW" "$E2E_SHOTS/$1.png"
}
# Waits up to 30 s for the query $2 to give $1 (a write lands after its dialog closes; a loaded
# machine runs the program slowly).
db_becomes() {
  local i
  for i in $(seq 300); do
    [ "$(db_value "$2")" = "$1" ] && return 0
    sleep 0.1
  done
  e2e_fail "\"$2\" gave \"$(db_value "$2")\", expected \"$1\""
}
# Clicks the student row at window place "$1 $2" and waits until the marks list is listed again.
show_student_marks() {
  local listings i
  listings=$(grep -c "^vesk: marks: list" "$E2E_ARTIFACTS/program.log" || true)
  e2e_click "$1" "$2"
  for i in $(seq 300); do
    [ "$(grep -c "^vesk: marks: list" "$E2E_ARTIFACTS/program.log" || true)" -gt "$listings" ] && return 0
    sleep 0.1
  done
  e2e_fail "the click on the student listed no marks"
}
# "x y" of the marks row of discipline_to $1 and test $2: its number from the last listing the
# program logged (the order of rows of one session may change from one listing to the next),
# its place from the widget tree. Waits for the row's line, which follows the listing's first line.
marks_place() {
  local log="$E2E_ARTIFACTS/program.log" from n i
  for i in $(seq 100); do
    from=$(grep -n "^vesk: marks: list" "$log" | tail -n 1 | cut -d: -f1)
    n=$(tail -n +"$from" "$log" | awk -v d="$1" -v t="$2" '
      $2 == "marks:" && $3 == "row" && $5 == d && $6 == t { print $4; exit }')
    [ -n "$n" ] && { e2e_wait_place "marks/row$n"; return 0; }
    sleep 0.1
  done
  e2e_fail "no marks row of $1 and $2 in the last listing"
}
