# Shared by scripts/ and tests/e2e/run: the version, package installation, builds and the Wine session.

step() { printf '\n==== %s ====\n' "$*"; }

# The version, from the project() line of CMakeLists.txt (its one source).
project_version() { sed -n 's/^project(kerno_apk_project_reader VERSION \([0-9.]*\).*/\1/p' "${1:-.}/CMakeLists.txt"; }

# Installs the given Debian packages that are missing.
install_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    step "installing ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    $sudo apt-get update -q >/dev/null && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}" >/dev/null ||
      { echo "could not install: ${missing[*]}" >&2; exit 1; }
  fi
}

# Installs only the Debian packages that are missing.
install_missing() {
  install_packages cmake g++ make googletest libgtest-dev libbenchmark-dev g++-mingw-w64-x86-64-posix \
    wine wine64 xvfb xdotool xclip imagemagick fonts-liberation x11-utils clang zip git python3-jsonschema \
    groff-base man-db zsh fish bash-completion strace libxdamage-dev wixl msitools python3-olefile lintian \
    pre-commit
  # libFuzzer's runtime ships apart from clang, in the package of clang's own version.
  if [ ! -f "$(clang --print-runtime-dir)/libclang_rt.fuzzer-x86_64.a" ]; then
    install_packages "libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"
  fi
  mkdir -p build
}

# The SARIF Multitool validates check's SARIF in the tests. Its npm package holds a
# self-contained program (no .NET runtime needed). A failed install does not stop the run:
# the test that needs the tool then says so and fails.
SARIF_MULTITOOL=build/npm/node_modules/@microsoft/sarif-multitool-linux/Sarif.Multitool
install_sarif_multitool() {
  [ -x "$SARIF_MULTITOOL" ] && return 0
  command -v npm >/dev/null || install_packages nodejs npm
  step "installing the SARIF Multitool (npm)"
  mkdir -p build/npm
  if npm install --prefix build/npm --no-audit --no-fund @microsoft/sarif-multitool@5.7.0 >build/npm.log 2>&1; then
    chmod u+x "$SARIF_MULTITOOL" 2>/dev/null  # what its install script does, should npm skip it
  else
    tail -5 build/npm.log
    echo "could not install the SARIF Multitool" >&2
  fi
}

# build_targets DIR "TARGET..." [CMAKE_ARGS...]: configures DIR and builds the targets, the
# output in DIR.configure.log and DIR.build.log; on failure shows the log and exits 1.
build_targets() {
  local dir=$1 targets=$2
  shift 2
  cmake -S . -B "$dir" "$@" >"$dir.configure.log" 2>&1 ||
    { cat "$dir.configure.log"; echo "configuring $dir failed" >&2; exit 1; }
  # shellcheck disable=SC2086  # the targets are words
  cmake --build "$dir" -j "$(nproc 2>/dev/null || echo 2)" --target $targets >"$dir.build.log" 2>&1 ||
    { cat "$dir.build.log"; echo "building $dir failed" >&2; exit 1; }
}

# Wine settings for a prefix of ours; the prefix is made once, then reused.
wine_env() {
  export WINEPREFIX=$1
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
  export WINEARCH=win64
}

prepare_prefix() {
  if [ ! -f "$WINEPREFIX/.kerno-ready" ]; then
    step "creating the Wine prefix (once)"
    wineboot -i >"$WINEPREFIX.boot.log" 2>&1
    wineserver -w
    # No window manager on the virtual display: unmanaged windows avoid a 2 s stall per dialog.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    # Wine has none of the console preview's faces; the metric-compatible Liberation fonts stand in.
    local pair
    for pair in "Courier New=Liberation Mono" "Arial=Liberation Sans" "Times New Roman=Liberation Serif"; do
      wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "${pair%%=*}" /d "${pair#*=}" /f >/dev/null 2>&1
    done
    wineserver -w
    touch "$WINEPREFIX/.kerno-ready"
  fi
}

# A private Wine prefix and a private Xvfb display.
start_wine() {
  wine_env "$1"
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
  done
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >"$WINEPREFIX.xvfb.log" 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  prepare_prefix
  # One persistent wineserver for the whole run, started away from any pipe of ours.
  wineserver -p >/dev/null 2>&1 </dev/null
  trap stop_wine EXIT
}

stop_wine() {
  if [ -n "${WINEPREFIX:-}" ]; then wineserver -k >/dev/null 2>&1; wineserver -w >/dev/null 2>&1; fi
  if [ -n "${XVFB_PID:-}" ]; then kill "$XVFB_PID" 2>/dev/null; wait "$XVFB_PID" 2>/dev/null; XVFB_PID=""; fi
}
