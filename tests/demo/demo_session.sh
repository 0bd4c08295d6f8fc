# shellcheck shell=bash
# Shared steps of the program tests, sourced by each of them: start
# texture-demo in a working directory of its own, find its window, read its
# title and geometry, press keys, grab the window and read a pixel.
#
# Needs DEMO_EXE (the program), WRITE_TEST_IMAGE (the fixture writer) and
# DEMO_ASSETS (the committed demo images) in the environment, and an X
# display in DISPLAY: without one the test fails. For Windows programs,
# DEMO_EMULATOR is the command that runs them (its words joined with "|")
# and WINDOW_FRAME the program that says where Windows puts the inside of a
# window whose frame is at (0, 0).

set -uo pipefail

demo_title='Orvane - Teste com Texturas.'
failures=0
demo_pid=
demo_window=
demo_root=$(mktemp -d "${TMPDIR:-/tmp}/texture-demo-test-XXXXXX")
demo_dir=$demo_root/run  # the demo's working directory
demo_emulator=()
[[ -z ${DEMO_EMULATOR:-} ]] || IFS='|' read -ra demo_emulator <<<"$DEMO_EMULATOR"

demo_cleanup() {
  demo_stop
  rm -rf "$demo_root"
}
trap demo_cleanup EXIT

# Records a failed check without stopping the test.
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# expect_eq WHAT ACTUAL EXPECTED
expect_eq() {
  if [[ $2 == "$3" ]]; then
    echo "ok: $1"
  else
    fail "$1: got '$2', expected '$3'"
  fi
}

# Ends the test: status 1 when any check failed.
demo_finish() {
  if ((failures)); then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "all checks passed"
  exit 0
}

# An empty working directory for the next run.
demo_new_workdir() {
  rm -rf "$demo_dir"
  mkdir -p "$demo_dir"
}

# Copies the committed demo images into the working directory.
demo_use_assets() {
  cp "$DEMO_ASSETS/Orvane1.tga" "$DEMO_ASSETS/vozevi2.tga" "$demo_dir/"
}

# demo_image NAME KIND [RRGGBB]: a fixture image in the working directory
# (KIND rgb, rle or grey, see write_test_image.cpp), or none for KIND none.
demo_image() {
  [[ $2 == none ]] && return 0
  "${demo_emulator[@]}" "$WRITE_TEST_IMAGE" "$demo_dir/$1" "${@:2}" ||
    fail "cannot write $1"
}

# demo_start [ARGS...]: starts the demo in the working directory, its output
# in $demo_root/stdout and $demo_root/stderr, and waits for its window.
demo_start() {
  (cd "$demo_dir" && exec "${demo_emulator[@]}" "$DEMO_EXE" "$@" \
    >"$demo_root/stdout" 2>"$demo_root/stderr") &
  demo_pid=$!
  demo_window=
  local ids
  for _ in $(seq 100); do
    ids=$(xdotool search --onlyvisible --name "^${demo_title//./\\.}\$" 2>/dev/null)
    if [[ -n $ids ]]; then
      if (($(wc -l <<<"$ids") > 1)); then
        fail "more than one demo window is open"
      fi
      demo_window=$(head -n 1 <<<"$ids")
      return 0
    fi
    demo_alive || break
    sleep 0.1
  done
  fail "no window titled '$demo_title' appeared"
  cat "$demo_root/stderr"
  return 1
}

demo_alive() {
  [[ -n $demo_pid ]] && kill -0 "$demo_pid" 2>/dev/null
}

# demo_wait_exit SECONDS: waits for the demo to end and prints its exit
# status, or "running" when it is still there after SECONDS.
demo_wait_exit() {
  local tries=$(($1 * 20))
  while demo_alive && ((tries-- > 0)); do sleep 0.05; done
  if demo_alive; then
    echo running
    return
  fi
  local status=0
  wait "$demo_pid" || status=$?
  demo_pid=
  echo "$status"
}

demo_stop() {
  if demo_alive; then
    kill "$demo_pid" 2>/dev/null
    wait "$demo_pid" 2>/dev/null
  fi
  demo_pid=
}

# demo_output stdout|stderr: what the demo has written there, its lines
# ended as on Linux (a Windows program's C library ends them with CR LF).
demo_output() {
  if ((${#demo_emulator[@]})); then
    sed 's/\r$//' "$demo_root/$1"
  else
    cat "$demo_root/$1"
  fi
}

demo_window_name() {
  xdotool getwindowname "$demo_window"
}

# Where the inside of the demo's window is when the demo puts the window at
# (0, 0), "X Y": there on X; on Windows, where the frame goes at (0, 0), past
# the frame.
demo_origin="0 0"

# Prints "X Y WIDTH HEIGHT" of the demo's window.
demo_geometry() {
  geometry_of -id "$demo_window"
}

# Prints "X Y WIDTH HEIGHT" of the screen.
screen_geometry() {
  geometry_of -root
}

geometry_of() {
  xwininfo "$@" | awk '
    /Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
    /Width:/ {w = $NF} /Height:/ {h = $NF}
    END {print x, y, w, h}'
}

# demo_wait_geometry "X Y W H": waits up to 3 seconds for the window to take
# that geometry and prints the geometry it has then.
demo_wait_geometry() {
  local now
  for _ in $(seq 30); do
    now=$(demo_geometry)
    [[ $now == "$1" ]] && break
    sleep 0.1
  done
  echo "$now"
}

# demo_keys KEY...: gives the window the keyboard focus and types the keys
# (X key names, as xdotool takes them), then lets the demo handle them.
demo_keys() {
  xdotool windowfocus --sync "$demo_window" 2>/dev/null ||
    xdotool windowfocus "$demo_window"
  xdotool key --delay 30 "$@"
  sleep 0.3
}

# demo_pixel X Y: the window's pixel at (X, Y) from its top left, "R G B".
demo_pixel() {
  import -window "$demo_window" -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
    sed -n 's/^0,0: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p'
}

# The points where each cube's centre lands on screen: some face of the
# cube covers them whichever way it has turned.
left_cube_x=171
# shellcheck disable=SC2034  # read by the tests that source this file
right_cube_x=528
cube_y=250

# Waits up to 5 seconds for the left cube to show on a black background.
demo_wait_drawn() {
  for _ in $(seq 50); do
    [[ $(demo_pixel "$left_cube_x" "$cube_y") != "0 0 0" ]] && return 0
    sleep 0.1
  done
  fail "nothing was drawn at the left cube's centre"
}

# colour_near "R G B" "R G B": true when every channel is within 16.
colour_near() {
  local a b
  read -ra a <<<"$1"
  read -ra b <<<"$2"
  ((${#a[@]} == 3)) || return 1
  for i in 0 1 2; do
    local d=$((a[i] - b[i]))
    ((d < -16 || d > 16)) && return 1
  done
  return 0
}

# expect_colour WHAT "R G B" "R G B"
expect_colour() {
  if colour_near "$2" "$3"; then
    echo "ok: $1"
  else
    fail "$1: got '$2', expected '$3'"
  fi
}

# Checked last, once everything the exit trap calls is defined.
if [[ -z ${DISPLAY:-} ]] || ! xdpyinfo >/dev/null 2>&1; then
  echo "FAIL: these tests need an X display; DISPLAY='${DISPLAY:-}'"
  exit 1
fi
# shellcheck disable=SC2034  # read by the tests that source this file
if [[ -n ${WINDOW_FRAME:-} ]] &&
  ! demo_origin=$("${demo_emulator[@]}" "$WINDOW_FRAME" | tr -d '\r'); then
  echo "FAIL: window-frame failed"
  exit 1
fi
