# Sourced by the vesk-admin scripts, which run under scripts/with-test-db: the program in a work
# folder of its own beside a main.ini that points at the test server (over TLS, verified against
# its CA), the count of failed
# checks, the mariadb client as root, and staff accounts for vesk-admin's login.

# admin_in_work_folder VESK_ADMIN: makes $work (the caller removes it) holding the program and a
# main.ini; the program reads main.ini beside itself, so a link in the folder is that folder's program.
admin_in_work_folder() {
  work=$(mktemp -d)
  ln "$1" "$work/vesk-admin" 2>/dev/null || cp "$1" "$work/vesk-admin"
  printf '[Main]\r\nConnectionType=Auto\r\nServer=127.0.0.1\r\nPort=%s\r\nSslCa=%s\r\n' "$VESK_TEST_DB_PORT" "$VESK_TEST_DB_CA" \
    >"$work/main.ini"
}

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
sql() { mariadb --socket="$VESK_TEST_DB_SOCKET" --default-character-set=utf8mb4 -uroot -N -B ravn -e "$1"; }

# run EXPECTED_CODE ARGS...: runs the program, keeps its stdout and stderr in $work/out and
# $work/err, and counts a failure when it exits otherwise.
run() {
  local expected=$1
  shift
  "$work/vesk-admin" "$@" >"$work/out" 2>"$work/err"
  local code=$?
  [ "$code" -eq "$expected" ] || fail "vesk-admin $* exited $code, not $expected: $(cat "$work/out" "$work/err")"
}

# staff_account NAME ROLE_ID [IS_ACTIVE [HASH]] makes (or remakes) an account whose password is
# "admin2026" unless another hash is given; login_as NAME [PASSWORD] sets the environment that
# vesk-admin reads the login from.
readonly kStaffPasswordHash=7AB4DC8085E36DEC  # PasswordHash("admin2026")
staff_account() {
  sql "delete from accounts_list where aname = '$1';
       insert into accounts_list(aname, apsw, is_active, id_priv, lock_cause)
         values ('$1', '${4:-$kStaffPasswordHash}', ${3:-1}, $2, 'отпуск')"
}
login_as() {
  export VESK_LOGIN=$1
  export VESK_PASSWORD=${2:-admin2026}
}
