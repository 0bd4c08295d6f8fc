#!/usr/bin/env bash
# The keys: character keys and the other special keys change nothing, Up
# makes the window fill the screen, Down brings back 700 x 500 at (0, 0) (on
# Windows the frame at (0, 0)), and Escape ends the program at once with
# status 0.
# shellcheck source=demo_session.sh
source "$(dirname "$0")/demo_session.sh"

demo_new_workdir
demo_use_assets
demo_start || demo_finish

demo_keys a Z 5 Return space BackSpace Tab
expect_eq "alive after character keys" "$(demo_alive && echo yes)" yes
expect_eq "geometry after character keys" "$(demo_geometry)" "$demo_origin 700 500"

demo_keys Left Right Prior Next Home End F1 F12
expect_eq "alive after special keys" "$(demo_alive && echo yes)" yes
expect_eq "geometry after special keys" "$(demo_geometry)" "$demo_origin 700 500"

# Without a window manager full screen is the screen's own size.
read -r _ _ screen_width screen_height <<<"$(screen_geometry)"
demo_keys Up
expect_eq "geometry after Up" "$(demo_wait_geometry "0 0 $screen_width $screen_height")" \
  "0 0 $screen_width $screen_height"
demo_keys Down
expect_eq "geometry after Down" "$(demo_wait_geometry "$demo_origin 700 500")" "$demo_origin 700 500"
demo_keys Up
demo_wait_geometry "0 0 $screen_width $screen_height" >/dev/null
demo_keys Down
expect_eq "geometry after Up and Down again" "$(demo_wait_geometry "$demo_origin 700 500")" \
  "$demo_origin 700 500"

# Down also puts back a window that was moved and resized, in full screen
# or not.
for up in "" Up; do
  xdotool windowmove "$demo_window" 60 40 windowsize "$demo_window" 320 240
  demo_wait_geometry "60 40 320 240" >/dev/null
  [[ -n $up ]] && demo_keys Up
  demo_keys Down
  expect_eq "geometry after moving${up:+, Up} and Down" \
    "$(demo_wait_geometry "$demo_origin 700 500")" "$demo_origin 700 500"
done

demo_keys Escape
expect_eq "exit status after Escape" "$(demo_wait_exit 5)" 0
demo_finish
