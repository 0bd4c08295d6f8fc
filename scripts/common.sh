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

# windows_freeglut BUILD_DIR: prints the CMake prefix of a freeglut for
# MinGW-w64 (the demo's GLUT on Windows), or nothing when MinGW-w64's own
# tree holds one. Debian packages none, so the first call builds one into
# BUILD_DIR/freeglut/ from Debian's source package, fetched from the mirror
# this machine's apt uses with a sources list, lists and cache of its own
# there (nothing of the machine's apt set-up changes, and root is not
# needed); later calls reuse it. Fails, saying why, when it cannot be had.
windows_freeglut() {
  local mingw=/usr/x86_64-w64-mingw32
  if [[ -e $mingw/lib/cmake/FreeGLUT/FreeGLUTConfig.cmake ||
    -e $mingw/include/GL/glut.h ]]; then
    return 0
  fi
  local dir
  dir=$(realpath -m "$1/freeglut")
  local prefix=$dir/install
  if [[ -e $prefix/lib/cmake/FreeGLUT/FreeGLUTConfig.cmake ]]; then
    echo "$prefix"
    return 0
  fi
  local release mirror
  release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  # The sources name the release by its codename, or by its suite, which
  # apt's lists then give the codename of.
  local field
  for field in Release Codename; do
    # shellcheck disable=SC2016  # $(REPO_URI) is apt's field, not the shell's
    mirror=$(apt-get indextargets --format '$(REPO_URI)' 'Identifier: Packages' \
      "$field: $release" 'Component: main' 2>/dev/null | head -n 1)
    [[ -z $mirror ]] || break
  done
  if [[ -z $release || -z $mirror ]]; then
    echo "freeglut for Windows: no Debian release and mirror in apt's sources" >&2
    return 1
  fi
  echo "Building freeglut for Windows into $dir (Debian's source package)" >&2
  rm -rf "$dir"
  mkdir -p "$dir/apt/lists/partial" "$dir/apt/cache/archives/partial" \
    "$dir/download" "$dir/source"
  local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  [[ -e $keyring ]] || keyring=
  echo "deb-src ${keyring:+[signed-by=$keyring] }$mirror $release main" \
    >"$dir/apt/sources.list"
  local apt=(apt-get -q -o "Dir::Etc::SourceList=$dir/apt/sources.list"
    -o Dir::Etc::SourceParts=/dev/null -o "Dir::State::Lists=$dir/apt/lists"
    -o "Dir::Cache=$dir/apt/cache" -o Dir::State::Status=/dev/null
    -o APT::Sandbox::User="$(id -un)")
  local toolchain
  toolchain=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../cmake/toolchains/mingw-w64.cmake")
  # The source package's checksums come from the mirror's signed index. Its
  # Debian changes concern Linux's shared library only: the upstream
  # tarball is built as it is.
  if ! { "${apt[@]}" update >"$dir/log" 2>&1 &&
    (cd "$dir/download" && "${apt[@]}" source --download-only freeglut) \
      >>"$dir/log" 2>&1 &&
    tar -xf "$dir"/download/freeglut_*.orig.tar.* -C "$dir/source" \
      --strip-components=1 &&
    cmake -S "$dir/source" -B "$dir/build" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
      -DFREEGLUT_BUILD_DEMOS=OFF -DFREEGLUT_BUILD_SHARED_LIBS=OFF \
      -DCMAKE_INSTALL_PREFIX="$prefix" >>"$dir/log" 2>&1 &&
    cmake --build "$dir/build" >>"$dir/log" 2>&1 &&
    cmake --install "$dir/build" >>"$dir/log" 2>&1; }; then
    echo "freeglut for Windows could not be fetched or built: see $dir/log" >&2
    return 1
  fi
  echo "$prefix"
}
