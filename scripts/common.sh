# Steps shared by the project's scripts; source this file.

# ensure_packages PACKAGE...: installs the Debian packages that are missing,
# when run as root; otherwise names them and fails.
ensure_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" ||
      missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  if [[ $(id -u) -ne 0 ]]; then
    echo "Missing packages (install them as root): ${missing[*]}" >&2
    return 1
  fi
  echo "Installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
}

# start_xvfb WIDTHxHEIGHTxDEPTH: starts a virtual X server on the first free
# display from :90 on, exports DISPLAY, sets xvfb_pid, and waits until the
# server answers. The caller stops it (kill "$xvfb_pid").
start_xvfb() {
  local n
  for n in $(seq 90 160); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] || break
  done
  # -noreset: by default the server resets when its last client leaves, and
  # a program connecting during the reset is refused.
  Xvfb ":$n" -screen 0 "$1" -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "Xvfb did not start on $DISPLAY" >&2
  return 1
}
