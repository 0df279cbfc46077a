#!/usr/bin/env bash
# The Debian packages made from the programs this build tree already holds (cpack, no rebuild):
# vesk (the client) and vesk-admin (the staff's command line, depending on vesk): their names
# and control fields, their file lists (vesk-admin only in its own package), every linked
# library covered by the Depends of its package, the desktop entry, vesk-admin run from a tree
# unpacked with dpkg -x, and the post-install and post-remove scripts against an ODBC
# configuration of their own.
# Usage: package_deb.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$1 source=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; exit 1; }
deb="$work/out/vesk_${version}_amd64.deb"
admin_deb="$work/out/vesk-admin_${version}_amd64.deb"
for file in "$deb" "$admin_deb"; do
  [ -f "$file" ] || { ls "$work/out" >&2; echo "FAIL: no $file" >&2; exit 1; }
done

# Control fields.
for package in vesk vesk-admin; do
  dpkg-deb --info "$work/out/${package}_${version}_amd64.deb" >"$work/info-$package"
  for field in "Package: $package" "Version: $version" "Architecture: amd64" "Section: education"; do
    grep -qxF " $field" "$work/info-$package" || fail "control of $package has no '$field'"
  done
done
for script in postinst postrm conffiles; do
  grep -qE "^ +[0-9]+ bytes, +[0-9]+ lines +[*]? *$script( |$)" "$work/info-vesk" || fail "no $script in the control part"
done
# listed PACKAGE DEB: the package is named in the Depends of DEB.
listed() { [ -n "$1" ] && dpkg-deb --field "$2" Depends | tr ',' '\n' | awk '{ print $1 }' | grep -qxF "$1"; }
for package in odbc-mariadb odbcinst fonts-dejavu-core fonts-liberation2; do
  listed "$package" "$deb" || fail "Depends lacks $package"
done
listed vesk "$admin_deb" || fail "vesk-admin does not depend on vesk"

# Files: owned by root, nothing writable by others, the links relative; vesk-admin only in its
# own package.
dpkg-deb --contents "$deb" >"$work/contents"
dpkg-deb --contents "$admin_deb" >"$work/admin-contents"
for path in ./opt/vesk/vesk-admin "./usr/bin/vesk-admin -> ../../opt/vesk/vesk-admin"; do
  grep -qE " ${path//./\\.}$" "$work/admin-contents" || fail "vesk-admin lacks $path"
done
! grep -q "vesk-admin" "$work/contents" || fail "the client's package holds vesk-admin"
[ "$(grep -vc '/$' "$work/admin-contents")" = 2 ] || fail "vesk-admin holds more than its program: $(cat "$work/admin-contents")"
expected=(./opt/vesk/vesk ./opt/vesk/fonts.conf ./opt/vesk/Img/bg.jpg
  ./opt/vesk/Img/logo.png ./opt/vesk/Img/Btn/add.png ./opt/vesk/Img/cb_list.png
  "./usr/bin/vesk -> ../../opt/vesk/vesk"
  ./etc/vesk/main.ini ./usr/share/applications/vesk.desktop
  ./usr/share/icons/hicolor/48x48/apps/vesk.png ./usr/share/icons/hicolor/128x128/apps/vesk.png
  ./usr/share/icons/hicolor/256x256/apps/vesk.png)
if [ -d "$source/assets/templates" ]; then
  for template in "$source"/assets/templates/*; do expected+=("./opt/vesk/$(basename "$template")"); done
fi
for path in "${expected[@]}"; do
  grep -qE " ${path//./\\.}$" "$work/contents" || fail "package lacks $path"
done
bad=$(awk '$2 != "root/root" { print "not root/root: " $0 }
           substr($1, 9, 1) == "w" && substr($1, 1, 1) != "l" { print "writable by others: " $0 }' \
        "$work/contents" "$work/admin-contents")
[ -z "$bad" ] || fail "$bad"

# Every library the programs link comes from a package that Depends names (the sanitizer
# runtimes of a ./test build excepted: a Release package has none).
root="$work/root"
dpkg -x "$deb" "$root"
dpkg -x "$admin_deb" "$root"
for program in vesk vesk-admin; do
  binary="$root/opt/vesk/$program"
  package_deb="$work/out/${program}_${version}_amd64.deb"
  readelf -n "$binary" | grep -q VESK || fail "$program lost its version note"
  for library in $(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    case $library in libasan.so.* | libubsan.so.*) continue ;; esac
    path=$(ldd "$binary" | awk -v l="$library" '$1 == l { print $3 }')
    owner=""
    for candidate in "$path" "$(readlink -f "$path")"; do
      owner=$(dpkg -S "$candidate" 2>/dev/null | head -1 | cut -d: -f1) && [ -n "$owner" ] && break
    done
    listed "$owner" "$package_deb" || fail "$program needs $library from '$owner', not in Depends"
  done
done

# The programs on the PATH of the unpacked tree; vesk-admin answers --help with a settings-free
# home (it must not need a main.ini, nor write anything).
export HOME="$work/home" XDG_CONFIG_HOME=
mkdir -p "$HOME"
PATH="$root/usr/bin:$PATH" vesk-admin --help >"$work/help" 2>&1 || { cat "$work/help" >&2; fail "vesk-admin --help"; }
grep -q "import-test" "$work/help" || fail "vesk-admin --help lists no commands"
[ -z "$(ls -A "$HOME")" ] || fail "vesk-admin --help wrote into the home: $(ls -A "$HOME")"

# The desktop entry is valid and its command is the program on the PATH.
desktop="$root/usr/share/applications/vesk.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
command=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$root/usr/bin/$command" ] && [ "$(readlink -f "$root/usr/bin/$command")" = "$root/opt/vesk/vesk" ] ||
  fail "Exec=$command is not the program"
grep -qxF "Name=ВЕСК РАВН" "$desktop" || fail "desktop entry name"
grep -q "^Categories=.*Education;" "$desktop" || fail "desktop entry category"
grep -qxF "Icon=vesk" "$desktop" || fail "desktop entry icon"

# The maintainer scripts against a private odbcinst.ini (ODBCSYSINI) and marker root (DPKG_ROOT).
control="$work/control"
dpkg-deb --control "$deb" "$control"
name="MySQL ODBC (MariaDB Connector)"
drivers() { odbcinst -q -d 2>/dev/null | grep -cxF "[$name]" || true; }
export ODBCSYSINI="$work/odbc" DPKG_ROOT="$work/dpkgroot"
# Case 1: no entry: postinst adds it once, a second configure leaves one, remove takes it away.
mkdir -p "$ODBCSYSINI" "$DPKG_ROOT" && : >"$ODBCSYSINI/odbcinst.ini"
"$control/postinst" configure && "$control/postinst" configure
[ "$(drivers)" = 1 ] || fail "postinst: $(drivers) entries instead of 1"
grep -q "^Driver=libmaodbc.so" "$ODBCSYSINI/odbcinst.ini" || fail "postinst: entry without the driver library"
"$control/postrm" remove
[ "$(drivers)" = 0 ] || fail "postrm: the entry the package made is still there"
# Case 2: an entry made before (scripts/install-deps, the administrator) stays after removal.
printf '[%s]\nDriver=libmaodbc.so\n' "$name" >"$ODBCSYSINI/odbcinst.ini"
"$control/postinst" configure && "$control/postrm" remove
[ "$(drivers)" = 1 ] || fail "postrm removed an entry the package did not make"

[ "$failures" -eq 0 ] || exit 1
echo "package: $(basename "$deb"), $(wc -l <"$work/contents") entries, $(du -k "$deb" | cut -f1) KB;" \
  "$(basename "$admin_deb"), $(du -k "$admin_deb" | cut -f1) KB"
