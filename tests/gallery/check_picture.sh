#!/usr/bin/env bash
# check_picture.sh FILE MIN_WIDTH MIN_HEIGHT MAX_WIDTH MAX_HEIGHT
# Fails unless FILE is a picture whose size lies in the given bounds and that shows more than a
# plain fill or the bare background: the standard deviation of its channels (0..1, ImageMagick)
# must exceed 0.05. A plain fill gives 0 and the program's background alone about 0.03; every
# gallery page, and the sheet of message boxes, lies above 0.09.
set -euo pipefail
file=$1 min_w=$2 min_h=$3 max_w=$4 max_h=$5
fail() { echo "FAIL [$file]: $*" >&2; exit 1; }

[ -s "$file" ] || fail "no picture was written"
size=$(identify -format '%w %h' "$file" 2>/dev/null) || fail "not a picture ImageMagick can read"
read -r width height <<<"$size"
if [ "$width" -lt "$min_w" ] || [ "$width" -gt "$max_w" ] || [ "$height" -lt "$min_h" ] || [ "$height" -gt "$max_h" ]; then
  fail "size ${width}x${height}, expected ${min_w}x${min_h} to ${max_w}x${max_h}"
fi
deviation=$(convert "$file" -format '%[fx:standard_deviation]' info:)
awk -v d="$deviation" 'BEGIN { exit !(d > 0.05) }' ||
  fail "blank: standard deviation $deviation, a drawn screen has more than 0.05"
echo "ok [$file]: ${width}x${height}, standard deviation $deviation"
