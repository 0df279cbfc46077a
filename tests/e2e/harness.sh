# Shared pieces of the end-to-end tests: a private Xvfb display, the program under test in a
# real window, input through xdotool, screenshots through ImageMagick. Sourced by each test.
# A failing test keeps its screenshots under $E2E_ARTIFACTS (build/e2e-artifacts/<test>).
set -euo pipefail

E2E_NAME=${E2E_NAME:-$(basename "$0" .sh)}
E2E_ARTIFACTS=${E2E_ARTIFACTS:-$(pwd)/e2e-artifacts}/$E2E_NAME
E2E_PIDS=()
E2E_OK=0
E2E_WINDOW=""

e2e_cleanup() {
  local pid
  for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${E2E_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  [ -n "${E2E_TMP:-}" ] && rm -rf "$E2E_TMP"
  # Screenshots are kept only when the test failed.
  if [ "$E2E_OK" -eq 1 ]; then rm -rf "$E2E_ARTIFACTS"; fi
}
trap e2e_cleanup EXIT

E2E_TMP=$(mktemp -d)
# The program's journals of running attempts stay inside the test, not in the user's home.
export XDG_STATE_HOME="$E2E_TMP/state"
# E2E_SCALE: the program runs at that scale (its user's kept choice) on a display large enough
# for it, and clicks land on the device pixels of the logical places the tests name.
E2E_SCALE=${E2E_SCALE:-1}
if [ "$E2E_SCALE" != 1 ]; then
  mkdir -p "$XDG_STATE_HOME/vesk"
  echo "$E2E_SCALE" >"$XDG_STATE_HOME/vesk/scale"
fi
# A logical coordinate of the window in device pixels.
e2e_dev() { awk -v v="$1" -v s="$E2E_SCALE" 'BEGIN { printf "%d", v * s + s / 2 }'; }
rm -rf "$E2E_ARTIFACTS"
mkdir -p "$E2E_ARTIFACTS"

# Starts Xvfb on a free display number and exports DISPLAY.
e2e_start_display() {
  local size=${1:-1280x800x24}
  [ "$E2E_SCALE" = 1 ] || size=2560x1600x24
  Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp 3>"$E2E_TMP/display" 2>"$E2E_TMP/xvfb.log" &
  E2E_PIDS+=($!)
  local i
  for i in $(seq 100); do
    [ -s "$E2E_TMP/display" ] && break
    sleep 0.05
  done
  [ -s "$E2E_TMP/display" ] || e2e_fail "Xvfb did not start: $(cat "$E2E_TMP/xvfb.log")"
  export DISPLAY=":$(cat "$E2E_TMP/display")"
}

# Starts a window manager (openbox, from scripts/install-deps) on the display and waits until it
# has taken the display; fails when none is installed.
e2e_start_wm() {
  command -v openbox >/dev/null || e2e_fail "no window manager: openbox is not installed (scripts/install-deps)"
  openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
  E2E_PIDS+=($!)
  local i
  for i in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    sleep 0.05
  done
  e2e_fail "the window manager did not start: $(cat "$E2E_TMP/openbox.log")"
}

# Starts a program in the background (its output goes to $E2E_ARTIFACTS/program.log) and
# waits up to 20 s for its window, which must have the given title. The window is found by the
# program's process id: xdotool matches titles in the locale's encoding, and a Cyrillic title is
# read right only from _NET_WM_NAME (UTF-8).
e2e_start_program() {
  local title=$1 shown
  shift
  "$@" >"$E2E_ARTIFACTS/program.log" 2>&1 &
  E2E_PROGRAM_PID=$!
  E2E_PIDS+=("$E2E_PROGRAM_PID")
  E2E_WINDOW=$(timeout 20 xdotool search --sync --onlyvisible --pid "$E2E_PROGRAM_PID" | head -n 1) ||
    e2e_fail "no window of the program appeared"
  shown=$(xprop -id "$E2E_WINDOW" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p')
  [ "$shown" = "$title" ] || e2e_fail "the window is titled \"$shown\", not \"$title\""
  # A moment for the window to take the focus and the program to reach its event loop.
  sleep 0.3
}

# The program's tree of named widgets (it must run with VESK_DEBUG=1): asks for it with SIGUSR1
# and prints its lines, "<path> <left> <top> <width> <height> <whole|part> <text>" (the part in
# sight), once the program has written the whole dump to its log.
e2e_tree() {
  local log="$E2E_ARTIFACTS/program.log" before i
  before=$(grep -c "^vesk: tree: end " "$log" || true)
  kill -USR1 "$E2E_PROGRAM_PID" 2>/dev/null || e2e_fail "the program is not running"
  for i in $(seq 200); do
    if [ "$(grep -c "^vesk: tree: end " "$log" || true)" -gt "$before" ]; then
      awk -v n=$((before + 1)) '
        $1 == "vesk:" && $2 == "tree:" && $3 == "begin" && $4 == n { on = 1; next }
        $1 == "vesk:" && $2 == "tree:" && $3 == "end" && $4 == n { exit }
        on && $1 == "vesk:" && $2 == "tree:" { sub(/^vesk: tree: /, ""); print }' "$log"
      return 0
    fi
    sleep 0.05
  done
  e2e_fail "the program wrote no tree of widgets"
}

# "x y" (window-relative) of the middle of the part in sight of the widget whose path is $1 or
# ends in "/$1", from a tree on standard input; nothing when no such widget is in sight.
e2e_place_in() {
  awk -v p="$1" '$1 == p || substr($1, length($1) - length(p)) == "/" p {
    print $2 + int($4 / 2), $3 + int($5 / 2); exit }'
}
e2e_place() { e2e_tree | e2e_place_in "$1"; }

# Waits up to $2 seconds (default 20) until the widget $1 is in sight; prints its "x y".
e2e_wait_place() {
  local i place
  for i in $(seq $((${2:-20} * 4))); do
    place=$(e2e_place "$1")
    [ -n "$place" ] && { echo "$place"; return 0; }
    sleep 0.2
  done
  e2e_fail "no widget \"$1\" in sight"
}

# Window-relative click.
e2e_click() {
  xdotool mousemove --window "$E2E_WINDOW" "$(e2e_dev "$1")" "$(e2e_dev "$2")" click 1
  sleep 0.2
}

E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
e2e_type() {
  # Russian letters go into the keymap first: they arrive even when the program reads its
  # events late.
  /usr/bin/python3 "$E2E_DIR/map_cyrillic.py" "$1" || e2e_fail "could not map the letters of \"$1\""
  xdotool type --delay 50 "$1"
  sleep 0.2
}

e2e_key() {
  xdotool key "$@"
  sleep 0.2
}

# Saves a screenshot of the whole display as $E2E_ARTIFACTS/<name>.png and prints its path.
e2e_screenshot() {
  local file="$E2E_ARTIFACTS/$1.png"
  import -window root "$file"
  echo "$file"
}

# Colour "r,g,b" of a pixel of a screenshot.
e2e_pixel() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}

# True while the program is running.
e2e_running() { kill -0 "$E2E_PROGRAM_PID" 2>/dev/null; }

# Waits up to $1 seconds (default 10) for the program to end.
e2e_wait_exit() {
  local i
  for i in $(seq $((${1:-10} * 20))); do
    e2e_running || return 0
    sleep 0.05
  done
  return 1
}

e2e_fail() {
  echo "FAIL [$E2E_NAME]: $*" >&2
  [ -n "${DISPLAY:-}" ] && import -window root "$E2E_ARTIFACTS/failure.png" 2>/dev/null || true
  echo "screenshots and logs kept in $E2E_ARTIFACTS" >&2
  exit 1
}

e2e_pass() {
  E2E_OK=1
  echo "PASS [$E2E_NAME]"
}
