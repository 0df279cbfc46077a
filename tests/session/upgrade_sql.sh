#!/usr/bin/env bash
# db/upgrade.sql on a database made before the login moved to the server: with the procedures
# after it, as scripts/db loads them, it adds the tables login_failures, sessions and
# server_settings, keeps every stored row, may run again, and leaves tables of the same columns
# as db/schema.sql makes. The old database is db/schema.sql loaded into a database of its own
# name on the test server, without the new objects.
# Usage: upgrade_sql.sh SOURCE_DIR (under scripts/with-test-db).
set -uo pipefail
source_dir=$1
: "${VESK_TEST_DB_SOCKET:?run under scripts/with-test-db}"
db=ravn_upgrade_check
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
client() { mariadb --no-defaults --socket="$VESK_TEST_DB_SOCKET" --default-character-set=utf8mb4 -uroot -N -B "$@"; }
trap 'client -e "DROP DATABASE IF EXISTS $db"' EXIT

client -e "DROP DATABASE IF EXISTS $db"
sed -e "s/^CREATE DATABASE IF NOT EXISTS ravn /CREATE DATABASE $db /" -e "s/^USE ravn;/USE $db;/" \
  "$source_dir/db/schema.sql" | client || { echo "FAIL: the schema did not load" >&2; exit 1; }
client "$db" -e "DROP TABLE attempt_ticks; DROP TABLE attempt_results; DROP TABLE attempt_starts; DROP TABLE sessions; DROP TABLE login_failures; DROP TABLE server_settings;
  INSERT INTO accounts_list(id, aname, apsw, id_priv) VALUES (7, 'upgrade_user', '7AB4DC8085E36DEC', 1)"

# The procedures run with the rights of their definer, which the test database must have.
client -e "GRANT SELECT, INSERT, UPDATE, DELETE, EXECUTE ON $db.* TO 'ravn_owner'@'localhost'"

for run in 1 2; do
  cat "$source_dir/db/upgrade.sql" "$source_dir"/db/procedures/*.sql | client "$db" >/dev/null ||
    fail "run $run of upgrade.sql and the procedures failed"
  [ "$run" = 1 ] || continue
  # Rows stored between the runs stay as they are.
  client "$db" -e "CALL log_in('upgrade_user', 'wrong')" >/dev/null || fail "log_in does not run after the upgrade"
  client "$db" -e "CALL log_in('upgrade_user', '7AB4DC8085E36DEC')" >/dev/null
  client "$db" -e "CALL log_in('upgrade_user', 'wrong')" >/dev/null
  client "$db" -e "UPDATE server_settings SET value = 5 WHERE name = 'session_idle_hours'"
done
[ "$(client "$db" -e "SELECT failures FROM login_failures WHERE id_account = 7")" = 1 ] || fail "login_failures lost its row"
[ "$(client "$db" -e "SELECT count(*) FROM sessions WHERE id_account = 7")" = 1 ] || fail "sessions lost its row"
[ "$(client "$db" -e "SELECT count(*) FROM accounts_list WHERE aname = 'upgrade_user'")" = 1 ] || fail "an account was lost"
[ "$(client "$db" -e "SELECT value FROM server_settings WHERE name = 'session_idle_hours'")" = 5 ] ||
  fail "a setting was overwritten"

for table in login_failures sessions server_settings attempt_starts attempt_ticks attempt_results; do
  columns() { client -e "SELECT group_concat(column_name, ' ', column_type, ' ', is_nullable ORDER BY ordinal_position)
                         FROM information_schema.columns WHERE table_schema = '$1' AND table_name = '$table'"; }
  [ "$(columns ravn)" = "$(columns "$db")" ] || fail "upgrade.sql's $table differs from db/schema.sql's"
done

# The note that says how to drop the old shared account comes out.
cat "$source_dir/db/upgrade.sql" | client "$db" | grep -q "vesk" || fail "upgrade.sql prints no note on the old account"

[ "$failures" -eq 0 ] && echo "upgrade_sql: all checks passed"
exit $((failures > 0))
