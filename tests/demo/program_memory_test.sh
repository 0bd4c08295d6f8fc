#!/usr/bin/env bash
# The program under AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer: with both images, with one missing, with one
# cut short (its pixel buffer allocated, then refused) and with one refused
# before any allocation, it draws frames and ends with Escape, and the
# sanitizers report no invalid access and no leak. Driver leaks are
# suppressed by name (lsan.supp), which needs the driver kept loaded until
# the check (KEEP_MODULES_LOADED, preloaded).
#
# Needs, besides what demo_session.sh needs, KEEP_MODULES_LOADED and
# LSAN_SUPPRESSIONS, and DEMO_EXE built with the sanitizers.
# shellcheck source=demo_session.sh
source "$(dirname "$0")/demo_session.sh"

early="Pixel data ends early"
grey_refusal="Must be LUMINANCE or ALPHA greyscale"

# case | Orvane1.tga | vozevi2.tga | standard output
cases=(
  "both images|asset|asset|"
  "first missing|none|asset|File not found - Orvane1.tga"
  "second cut short|asset|short|$early - vozevi2.tga"
  "first refused|grey|asset|$grey_refusal - Orvane1.tga"
)

# place NAME KIND: the image NAME in the working directory: the committed
# asset, the asset cut to half its length, a greyscale fixture, or none.
place() {
  case $2 in
    asset) cp "$DEMO_ASSETS/$1" "$demo_dir/$1" ;;
    short) head -c "$(($(stat -c %s "$DEMO_ASSETS/$1") / 2))" \
      "$DEMO_ASSETS/$1" >"$demo_dir/$1" ;;
    grey) demo_image "$1" grey ;;
    none) ;;
  esac
}

demo_exe=$DEMO_EXE
for entry in "${cases[@]}"; do
  IFS='|' read -r name first second output <<<"$entry"
  echo "--- $name"
  demo_new_workdir
  place Orvane1.tga "$first"
  place vozevi2.tga "$second"
  logs=$demo_root/sanitizer
  rm -f "$logs".*
  DEMO_EXE=env demo_start \
    LD_PRELOAD="$KEEP_MODULES_LOADED" \
    ASAN_OPTIONS="log_path=$logs:detect_leaks=1:strict_string_checks=1" \
    LSAN_OPTIONS="suppressions=$LSAN_SUPPRESSIONS:print_suppressions=1" \
    UBSAN_OPTIONS="log_path=$logs:print_stacktrace=1" \
    "$demo_exe" || continue
  demo_wait_drawn
  sleep 1 # some more frames
  expect_eq "$name: alive after drawing" "$(demo_alive && echo yes)" yes
  demo_keys Escape
  expect_eq "$name: exit status" "$(demo_wait_exit 20)" 0
  expect_eq "$name: standard output" "$(demo_output stdout)" "$output"
  reports=$(cat "$logs".* 2>/dev/null)
  if grep -qE "ERROR: |runtime error" <<<"$reports"; then
    fail "$name: the sanitizers report errors"
    echo "$reports"
  else
    echo "ok: $name: no sanitizer error"
    # What was suppressed, as LeakSanitizer lists it: count, bytes, pattern.
    sed -n '/^Suppressions used:/,/^$/p' <<<"$reports"
  fi
done
demo_finish
