# Sourced by the vesk-admin scripts: staff accounts in the test database for vesk-admin's login.
# staff_account NAME ROLE_ID [IS_ACTIVE [HASH]] makes (or remakes) an account whose password is
# "admin2026" unless another hash is given; login_as NAME [PASSWORD] sets the environment that
# vesk-admin reads the login from. Needs sql() of the sourcing script.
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
