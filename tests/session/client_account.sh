#!/usr/bin/env bash
# What the client's account can do, tried as a student would with the credentials every desk
# holds: the mariadb command-line client over TLS. Every table of ravn refuses it reading and
# writing, mysql.* and the stored function refuse it, the internal procedures (session_account,
# attempt_of, internal_*) refuse it, and it is refused without TLS. Every other procedure runs
# for it, and with no session or a made-up one answers only the session's refusal and changes
# nothing; log_in, the one procedure without a session, answers an unknown login and changes
# nothing. The lists of tables and procedures come from the server, so a new one is tried too.
# Usage: client_account.sh (under scripts/with-test-db).
set -uo pipefail
: "${VESK_TEST_DB_PORT:?run under scripts/with-test-db}"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
root() { mariadb --no-defaults --socket="$VESK_TEST_DB_SOCKET" -uroot --default-character-set=utf8mb4 -N -B "$@"; }
desk() {
  mariadb --no-defaults -h127.0.0.1 -P"$VESK_TEST_DB_PORT" -u"$VESK_TEST_DB_USER" -p"$VESK_TEST_DB_PASSWORD" \
    --default-character-set=utf8mb4 -N -B "$@"
}
tls=(--ssl --ssl-ca="$VESK_TEST_DB_CA" --ssl-verify-server-cert)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The client's TLS connection works at all; without TLS the account is refused.
[ "$(desk "${tls[@]}" ravn -e "select 1")" = 1 ] || { echo "FAIL: the client's account cannot connect over TLS" >&2; exit 1; }
desk --skip-ssl ravn -e "select 1" >"$work/out" 2>&1 && fail "a connection without TLS was let in"
grep -q "Access denied" "$work/out" || fail "without TLS: $(cat "$work/out")"

# run_as_desk FILE EXPECTED: runs FILE's statements, one a line, on one connection of the client
# (--force goes on after an error) and checks that each line answered exactly the error EXPECTED
# (an extended regular expression) and that nothing was printed.
run_as_desk() {
  local file=$1 expected=$2 line=0 statement answer
  desk "${tls[@]}" ravn --force <"$file" >"$work/out" 2>"$work/err"
  [ -s "$work/out" ] && fail "$file answered rows: $(head -c 300 "$work/out")"
  while IFS= read -r statement; do
    line=$((line + 1))
    answer=$(grep "^ERROR [0-9]* ([0-9A-Z]*) at line $line: " "$work/err")
    [[ "$answer" =~ ^ERROR\ [0-9]+\ \([0-9A-Z]+\)\ at\ line\ $line:\ $expected$ ]] ||
      fail "$statement -> ${answer:-no error}"
  done <"$file"
}

checksum() {
  local tables
  tables=$(root -e "select group_concat('ravn.\`', table_name, '\`') from information_schema.tables
                     where table_schema = 'ravn' and table_type = 'BASE TABLE'")
  root -e "checksum table $tables extended"
}
before=$(checksum)

# Every table: read, insert, change and delete, each harmless should the server allow it.
root -e "select t.table_name, (select c.column_name from information_schema.columns c
           where c.table_schema = t.table_schema and c.table_name = t.table_name order by c.ordinal_position limit 1)
         from information_schema.tables t where t.table_schema = 'ravn' order by 1" |
  while IFS=$'\t' read -r table column; do
    echo "select * from ravn.\`$table\` limit 1;"
    echo "insert into ravn.\`$table\` select * from ravn.\`$table\` where 1 = 0;"
    echo "update ravn.\`$table\` set \`$column\` = \`$column\` where 1 = 0;"
    echo "delete from ravn.\`$table\` where 1 = 0;"
  done >"$work/tables.sql"
[ "$(wc -l <"$work/tables.sql")" -ge 40 ] || fail "too few tables listed: $(wc -l <"$work/tables.sql") statements"
{
  echo "select user, host from mysql.user;"
  echo "select * from mysql.global_priv;"
  echo "select ravn.ses_num(1);"
} >>"$work/tables.sql"
run_as_desk "$work/tables.sql" "[A-Za-z]+ command denied to user .*"

# Every procedure with the right number of arguments: OUT ones get variables, the rest NULL or
# 0, the session NULL or a key nobody was given.
root -e "select r.routine_name, ifnull(group_concat(p.parameter_mode, ' ', p.parameter_name
           order by p.ordinal_position separator ','), '')
         from information_schema.routines r
         left join information_schema.parameters p on p.specific_schema = r.routine_schema
           and p.specific_name = r.routine_name and p.ordinal_position > 0
         where r.routine_schema = 'ravn' and r.routine_type = 'PROCEDURE'
         group by r.routine_name order by 1" >"$work/procedures"
[ "$(wc -l <"$work/procedures")" -ge 50 ] || fail "too few procedures listed: $(wc -l <"$work/procedures")"
: >"$work/internal.sql"
: >"$work/session.sql"
: >"$work/no_session"
while IFS=$'\t' read -r name parameters; do
  for session in NULL "'0123456789ABCDEF0123456789ABCDEF'"; do
    arguments=()
    index=0
    IFS=, read -r -a list <<<"$parameters"
    for parameter in "${list[@]}"; do
      index=$((index + 1))
      case "$parameter" in
        OUT* | INOUT*) arguments+=("@out$index") ;;
        "IN session_key") arguments+=("$session") ;;
        *) [ "$session" = NULL ] && arguments+=(NULL) || arguments+=(0) ;;
      esac
    done
    call="call ravn.\`$name\`($(IFS=,; echo "${arguments[*]}"));"
    if [[ "$name" =~ ^(session_account|attempt_of|internal_.*)$ ]]; then
      echo "$call" >>"$work/internal.sql"
    elif [[ "$parameters" == "IN session_key"* ]]; then
      echo "$call" >>"$work/session.sql"
    else
      echo "$name" >>"$work/no_session"
    fi
  done
done <"$work/procedures"
run_as_desk "$work/internal.sql" "execute command denied to user .* for routine 'ravn\.[a-z_]+'"
run_as_desk "$work/session.sql" "Сеанс работы не открыт\. Войдите в программу заново\."
[ "$(sort -u "$work/no_session")" = log_in ] ||
  fail "procedures without a session other than log_in: $(sort -u "$work/no_session" | grep -vx log_in | tr '\n' ' ')"

# log_in with no login and with one nobody has: "unknown login" (outcome 1), no key.
for arguments in "NULL, NULL" "'no such login', '0000000000000001'"; do
  answer=$(desk "${tls[@]}" ravn -e "call log_in($arguments)" 2>&1)
  [ "$answer" = "$(printf '1\t0\tNULL\tNULL\tNULL\tNULL\tNULL')" ] || fail "log_in($arguments) -> $answer"
done

[ "$(checksum)" = "$before" ] || fail "the refused calls changed a table: $(diff <(echo "$before") <(checksum) | head -5)"

[ "$failures" -eq 0 ] && echo "client_account: all checks passed"
exit $((failures > 0))
