#!/usr/bin/env bash
# The committed demo images are exactly what make-demo-images writes, and of
# the kinds the demo is meant to show: "Orvane1.tga" 24-bit uncompressed,
# "vozevi2.tga" 32-bit run-length encoded with a width that is not a
# multiple of 4, both with the bottom-left origin.
#
# Usage: demo_images_test.sh MAKE_DEMO_IMAGES ASSETS_DIR, with the command
# that runs a Windows generator in DEMO_EMULATOR (its words joined with "|").
set -uo pipefail
generator=$1
emulator=()
[[ -z ${DEMO_EMULATOR:-} ]] || IFS='|' read -ra emulator <<<"$DEMO_EMULATOR"
assets=$2
out=$(mktemp -d "${TMPDIR:-/tmp}/demo-images-XXXXXX")
trap 'rm -rf "$out"' EXIT
failures=0

"${emulator[@]}" "$generator" "$out" || { echo "FAIL: make-demo-images failed"; exit 1; }

# header_field FILE OFFSET BYTES: a little-endian header field.
header_field() {
  od -An -tu"$3" -j"$2" -N"$3" --endian=little "$1" | tr -d ' '
}

# name | image type | bits per pixel | image descriptor
for entry in "Orvane1.tga|2|24|0" "vozevi2.tga|10|32|8"; do
  IFS='|' read -r name type depth descriptor <<<"$entry"
  if cmp -s "$out/$name" "$assets/$name"; then
    echo "ok: $name is what the generator writes"
  else
    echo "FAIL: demo/assets/$name differs from what make-demo-images writes"
    failures=$((failures + 1))
  fi
  got="$(header_field "$assets/$name" 2 1) $(header_field "$assets/$name" 16 1) $(header_field "$assets/$name" 17 1)"
  if [[ $got == "$type $depth $descriptor" ]]; then
    echo "ok: $name has type, depth and descriptor $got"
  else
    echo "FAIL: $name has type, depth and descriptor $got, expected $type $depth $descriptor"
    failures=$((failures + 1))
  fi
done
width=$(header_field "$assets/vozevi2.tga" 12 2)
if ((width % 4 != 0)); then
  echo "ok: vozevi2.tga is $width pixels wide"
else
  echo "FAIL: vozevi2.tga is $width pixels wide, a multiple of 4"
  failures=$((failures + 1))
fi
exit $((failures > 0))
