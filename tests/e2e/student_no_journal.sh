#!/usr/bin/env bash
# End to end, a computer that cannot keep the journal of an attempt: before the count-down the
# student is told that the answers will not survive a crash, and why. Refused, the attempt is not
# counted and no file is left; accepted, the test runs as usual. Run as root, the journal folder
# is a full tmpfs, then a read-only one; otherwise a folder without write permission (or, for root
# where nothing may be mounted, a file where the folder goes).
# Usage: student_no_journal.sh PATH/TO/vesk   (under scripts/with-test-db)
set -euo pipefail
vesk_build=$(cd "$(dirname "$1")" && pwd)
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/student_lib.sh"
[ -n "${VESK_TEST_DB_PORT:-}" ] || e2e_fail "no test database: run it under scripts/with-test-db"

A=9701
T1=$((A * 10 + 1))
state="$XDG_STATE_HOME/vesk"
mkdir -p "$state"
mounted=
unseed_student $A
trap '[ -z "$mounted" ] || umount -l "$state"; unseed_student $A; e2e_cleanup' EXIT
seed_student $A
prepare_app "$VESK_TEST_DB_PORT"
export VESK_DEBUG=1 VESK_DIALOG_SCRIPT="$E2E_TMP/dialogs.script" VESK_DIALOG_RECORD="$E2E_TMP/dialogs.record"
e2e_start_display 1280x800x24

if [ "$(id -u)" = 0 ] && [ -z "${E2E_NO_MOUNT:-}" ] && mount -t tmpfs -o size=4k,mode=0700 tmpfs "$state" 2>/dev/null; then
  mounted=1
  mkdir "$state/attempts"
  head -c 65536 /dev/zero >"$state/filler" 2>/dev/null || true  # as much as fits
  refused_reason="нет места на диске"
  accepted_reason="диск доступен только для чтения"
  make_read_only() { mount -o remount,ro "$state"; }
elif [ "$(id -u)" != 0 ]; then
  chmod 0500 "$state"
  refused_reason="нет прав на запись в папку $state/attempts"
  accepted_reason=$refused_reason
  make_read_only() { :; }
else
  # Root where nothing may be mounted writes anywhere: a file stands where the folder goes.
  echo >"$state/attempts"
  refused_reason="не удаётся создать папку $state/attempts"
  accepted_reason=$refused_reason
  make_read_only() { :; }
fi
logged() { db_value "SELECT COUNT(*) FROM log_test_passing WHERE id_account=$A AND id_test=$T1"; }
files() { find "$state" -mindepth 1 ! -name filler ! -name attempts | paste -sd' '; }

# --- Refused: no attempt counted, no file. ---
start_as_student $A 1 Отказаться
e2e_click $(tab_place 2)
double_click $(row_place current-tests 1)
expect_dialog "Тест можно начать, но ответы не будут сохранены при сбое: $refused_reason."
sleep 1
! grep -q "^vesk: test: started" "$E2E_ARTIFACTS/program.log" || e2e_fail "the test started after a refusal"
[ "$(logged)" = 0 ] || e2e_fail "a refused attempt was counted"
[ -z "$(files)" ] || e2e_fail "files left behind: $(files)"
quit_client

# --- Accepted: the test runs without a journal and its answers are stored. ---
make_read_only
start_as_student $A 1 "Начать тест"
e2e_click $(tab_place 2)
double_click $(row_place current-tests 1)
expect_dialog "ответы не будут сохранены при сбое: $accepted_reason."
wait_for_log "^vesk: test: started $T1 attempt 1"
sleep 0.5
read -r answer x y < <(answer_places | head -n 1 | awk '{print $2, $3, $4}')
e2e_click "$x" "$y"
sleep 0.5
e2e_click 826 628  # "Завершить тест"
wait_for_log "^vesk: test: finished"
sleep 1
[ "$(logged)" = 1 ] || e2e_fail "the attempt was logged $(logged) times"
[ "$(db_value "SELECT GROUP_CONCAT(id_answer) FROM test_answers_from WHERE id_account=$A AND try_num=1")" = "$answer" ] ||
  e2e_fail "the answer was not stored"
[ -z "$(files)" ] || e2e_fail "files left behind: $(files)"
quit_client
e2e_pass
