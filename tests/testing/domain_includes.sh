#!/usr/bin/env bash
# The testing domain builds no widget: its files include only plain data and the layers of the
# data side (the stores, the session, platform db, office and text, the graphics layer's
# bitmaps); the test views include nothing of the screens above them. Every include out of
# place is printed and fails the test.
# Usage: domain_includes.sh SOURCE_DIR
set -u
src="$1/src"
status=0

# check FOLDER ALLOWED: ALLOWED is an extended regular expression of the quoted include paths.
check() {
  local found
  found=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' "$src/$1" |
          grep -vE "#[[:space:]]*include[[:space:]]+\"($2)\"")
  if [ -n "$found" ]; then
    echo "src/$1 includes what lies above it or draws:"
    echo "$found"
    status=1
  fi
}

check testing 'testing/[a-z_]+\.h|data/[a-z_]+\.h|session/[a-z_]+\.h|app/[a-z_]+\.h|platform/(db|office|text)/[a-z_]+\.h|platform/graphics/(bitmap|bmp_file)\.h'
check views 'views/[a-z_]+\.h|testing/[a-z_]+\.h|data/[a-z_]+\.h|rgn/(core|widgets)/[a-z_]+\.h|platform/(graphics|host|text|db)/[a-z_]+\.h'
exit $status
