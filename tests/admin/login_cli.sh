#!/usr/bin/env bash
# vesk-admin asks for a staff login before a command touches the database, and each command
# runs only for its roles: set-password for administrators; import-test for administrators and
# methodologists; report for them and the director. A refusal exits 1 with the reason and
# changes nothing (the password of the target account stays as it was). Wrong passwords are
# counted by the server: quick tries from two copies of the program make the next one wait.
# Without the centre's CA the server's certificate is not verified and nothing is tried.
# Usage: login_cli.sh VESK_ADMIN FIXTURES_DIR (under scripts/with-test-db).
set -uo pipefail
admin=$1
fixtures=$2
: "${VESK_TEST_DB_PORT:?run under scripts/with-test-db}"

source "$(dirname "$0")/cli_lib.sh"
admin_in_work_folder "$admin"

cleanup_rows() { sql "delete from accounts_list where aname like 'logintest%'"; }
trap 'cleanup_rows; rm -rf "$work"' EXIT
cleanup_rows
staff_account logintest_adm 1
staff_account logintest_met 2
staff_account logintest_dir 3
staff_account logintest_con 5
staff_account logintest_stu 4
staff_account logintest_blocked 1 0
staff_account logintest_zero 1 1 0000000000000000
staff_account logintest_target 4
target_hash() { sql "select apsw from accounts_list where aname = 'logintest_target'"; }
before=$(target_hash)

# The commands, one of each class of roles. None of them succeeds for an allowed role except
# set-password; what matters is whether the login let it reach the database.
declare -A command=(
  [password]="set-password logintest_target"
  [import]="import-test $fixtures/answers.docx --discipline 999999"
  [report]="report group-sheet --group 999999 --out $work/sheet.xlsx"
)

# expect LOGIN PASSWORD COMMAND RESULT: RESULT "ok" means the command ran past the login;
# anything else is a part of the refusal's message. setsid takes the terminal away, so that a
# run without VESK_LOGIN cannot ask on it.
expect() {
  local login=$1 password=$2 which=$3 result=$4
  if [ -n "$login" ]; then login_as "$login" "$password"; else unset VESK_LOGIN VESK_PASSWORD; fi
  # shellcheck disable=SC2086
  printf 'new-pass-1\n' | setsid -w "$work/vesk-admin" ${command[$which]} >"$work/out" 2>"$work/err"
  local code=$?
  local said
  said=$(cat "$work/err")
  if [ "$result" = ok ]; then
    case "$said" in *"вход не выполнен"* | *"нет права"* | *"после входа"*)
      fail "$login $which: refused: $said" ;;
    esac
  else
    [ "$code" -eq 1 ] || fail "$login $which: exit $code, not 1"
    case "$said" in *"$result"*) ;; *) fail "$login $which: '$said' does not say '$result'" ;; esac
    [ "$(target_hash)" = "$before" ] || fail "$login $which: the target's password changed"
  fi
}

while IFS='|' read -r login password which result; do
  expect "$login" "$password" "$which" "$result"
done <<'CASES'
|admin2026|password|только сотрудникам центра после входа
|admin2026|report|только сотрудникам центра после входа
logintest_adm|wrong|password|Неверный пароль!
logintest_nobody|admin2026|import|Не найден пользователь с таким именем!
logintest_stu|admin2026|report|нет права на эту команду
logintest_blocked|admin2026|password|Пользователь заблокирован!
logintest_zero|admin2026|password|Пароль этой учётной записи нельзя проверить
logintest_con|admin2026|report|нет права на эту команду
logintest_dir|admin2026|password|нет права на эту команду; её выполняют: администратор
logintest_dir|admin2026|import|нет права на эту команду; её выполняют: администратор, методист
logintest_dir|admin2026|report|ok
logintest_met|admin2026|password|нет права на эту команду
logintest_met|admin2026|import|ok
logintest_met|admin2026|report|ok
logintest_adm|admin2026|import|ok
logintest_adm|admin2026|report|ok
CASES

# The blocked account's reason reaches the message on a line of its own.
login_as logintest_blocked
setsid -w "$work/vesk-admin" ${command[report]} >"$work/out" 2>"$work/err"
grep -q "^отпуск$" "$work/err" || fail "the lock cause is not on a line of its own: $(cat "$work/err")"

# The administrator sets the password: the new hash is stored.
expect logintest_adm admin2026 password ok
[ "$(target_hash)" != "$before" ] || fail "set-password by the administrator stored nothing"

# Five quick wrong passwords, from two copies of the program in turn, each its own process:
# the server counts them for the account, so from the third on the next try must wait (a try
# inside the wait is refused unchecked and not counted), and right after them even the right
# password is not checked.
staff_account logintest_wait 1
other=$(mktemp -d)
trap 'cleanup_rows; rm -rf "$work" "$other"' EXIT
ln "$work/vesk-admin" "$other/vesk-admin" 2>/dev/null || cp "$work/vesk-admin" "$other/vesk-admin"
cp "$work/main.ini" "$other/"
try_report() {  # FOLDER PASSWORD: one login of that copy; its complaint in $work/err
  login_as logintest_wait "$2"
  # shellcheck disable=SC2086
  setsid -w "$1/vesk-admin" ${command[report]} >"$work/out" 2>"$work/err"
}
wait_text="Слишком много неудачных попыток входа."
counted=0
waited=0
for i in 1 2 3 4 5; do
  if [ $((i % 2)) -eq 1 ]; then try_report "$work" "wrong-$i"; else try_report "$other" "wrong-$i"; fi
  said=$(cat "$work/err")
  case "$i:$said" in
    [12]:*"Неверный пароль!") counted=$((counted + 1)) ;;
    [345]:*"Неверный пароль!"*"Следующая попытка — не раньше чем через "[0-9]*) counted=$((counted + 1)) ;;
    [45]:*"$wait_text"*"Следующая попытка — через "[0-9]*) waited=$((waited + 1)) ;;
    *) fail "wrong password $i: $said" ;;
  esac
done
[ "$waited" -gt 0 ] || fail "five quick wrong passwords were all checked"
try_report "$other" admin2026
grep -q "$wait_text" "$work/err" || fail "the right password right after five wrong ones did not wait: $(cat "$work/err")"
stored=$(sql "select failures from login_failures f join accounts_list a on a.id = f.id_account
              where a.aname = 'logintest_wait'")
[ "$stored" = "$counted" ] || fail "the server counted $stored wrong passwords of the $counted it checked"

# The same main.ini over TLS but without the centre's CA: the server's certificate is not
# verified, and the command says so before any login.
cp "$work/main.ini" "$work/main.ini.tls"
grep -v '^SslCa=' "$work/main.ini.tls" >"$work/main.ini"
login_as logintest_adm
run 1 ${command[report]}
grep -q "Нет соединения с сервером! Сертификат сервера не подтверждён" "$work/err" ||
  fail "no CA: the refusal does not say the certificate is not verified: $(cat "$work/err")"
mv "$work/main.ini.tls" "$work/main.ini"

[ "$failures" -eq 0 ] && echo "login_cli: all checks passed"
exit $((failures > 0))
