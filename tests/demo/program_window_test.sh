#!/usr/bin/env bash
# The window as a user sees it: its title, at (0, 0) and 700 x 500 (on
# Windows the frame at (0, 0)), also when GLUT is given a geometry option;
# and nothing printed when both images load.
# shellcheck source=demo_session.sh
source "$(dirname "$0")/demo_session.sh"

for args in "" "-geometry 300x200+50+50"; do
  echo "--- texture-demo $args"
  demo_new_workdir
  demo_use_assets
  # shellcheck disable=SC2086  # the options are words
  demo_start $args || continue
  expect_eq "title" "$(demo_window_name)" "$demo_title"
  expect_eq "geometry" "$(demo_geometry)" "$demo_origin 700 500"
  demo_wait_drawn
  demo_keys Escape
  expect_eq "exit status after Escape" "$(demo_wait_exit 5)" 0
  expect_eq "standard output" "$(demo_output stdout)" ""
  expect_eq "standard error" "$(demo_output stderr)" ""
done
demo_finish
