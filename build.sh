#!/usr/bin/env bash
# Installs what is missing on a Debian machine, builds, then either starts the
# engine at the console with the bundled opening book ("play", which builds
# only those two and installs only what they need), runs the
# whole test suite ("test": the release build's suite, then the same suite
# built with AddressSanitizer and UndefinedBehaviorSanitizer, then the search
# threads' tests built with ThreadSanitizer; "test --quick" skips the
# sanitizer runs), makes the Debian package and checks it with lintian
# ("package"), or builds the page that plays in a web browser into
# build/web/ and serves it on http://localhost:8080 ("web"; "web --no-serve"
# only builds).
set -euo pipefail
cd "$(dirname "$0")"

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
updated=""
install_missing() {  # install_missing REQUIRED|OPTIONAL PACKAGE...
  local need=$1; shift
  local missing=()
  for p in "$@"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ -z "$updated" ]; then $sudo apt-get update -qq || true; updated=1; fi
  if ! DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null; then
    [ "$need" = REQUIRED ] && { echo "could not install: ${missing[*]}" >&2; exit 1; }
    echo "note: could not install ${missing[*]}; the tests that need them are skipped" >&2
  fi
}

# The engine and its book need the compiler, CMake and gzip (the book's games
# are packed); the rest builds the 32-bit programs, the tests and the
# micro-benchmarks too.
install_missing REQUIRED cmake make g++ gzip
[ "${1:-play}" = play ] || install_missing REQUIRED g++-multilib libgtest-dev libbenchmark-dev
# The GUI smoke matches of the test suite play under Debian's xboard,
# headless; in UCI mode through xboard's polyglot adapter. The package tests
# need Debian's packaging tools and lintian.
[ "${1:-play}" = test ] && install_missing OPTIONAL xboard xvfb xauth fairymax polyglot
# The Polyglot book and EPD tests compare with Debian's GNU Chess book and
# run the same suite on Stockfish.
[ "${1:-play}" = test ] && install_missing OPTIONAL gnuchess-book stockfish git
# The review's tests read its games back with pgn-extract and render its
# graphs with rsvg-convert.
[ "${1:-play}" = test ] && install_missing OPTIONAL pgn-extract librsvg2-bin
[ "${1:-play}" = test ] && install_missing OPTIONAL dpkg-dev lintian
[ "${1:-play}" = package ] && install_missing REQUIRED dpkg-dev && install_missing OPTIONAL lintian
# The browser build: Emscripten for the engine, npm for the page, and for
# the tests Debian's Chromium, driven headless.
[ "${1:-play}" = web ] && install_missing REQUIRED emscripten
[ "${1:-play}" = test ] && install_missing OPTIONAL emscripten chromium
if [ "${1:-play}" = web ] || [ "${1:-play}" = test ]; then
  command -v npm >/dev/null || install_missing OPTIONAL nodejs npm
fi

jobs=$(nproc 2>/dev/null || echo 2)
configure() {  # configure DIR [cmake options...]
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
}
build() {  # build DIR [cmake options...]: everything, whatever "play" configured there before
  local dir=$1; shift
  configure "$dir" -DORVEK_PLAY_ONLY=OFF "$@"
  cmake --build "$dir" -j "$jobs"
}

# Kernels built without 32-bit support refuse the 32-bit programs ("Exec
# format error"); the tests then run them under qemu-i386.
need_32bit_emulator() {  # need_32bit_emulator DIR
  local tool="$1/orvek-tool32"
  [ -x "$tool" ] || return 0
  "$tool" perft 1 >/dev/null 2>&1 && return 0
  echo "note: this kernel refuses 32-bit programs; the tests run them under qemu-i386" >&2
  install_missing OPTIONAL qemu-user
}

# The engine to WebAssembly (build-wasm/), the page around it with the npm
# packages of web/package-lock.json, both into build/web/. Needs the native
# build first: it makes the bundled book.
build_web() {
  # Debian's Emscripten runs its JavaScript tools on whatever node is first
  # on the path; Debian keeps their modules (acorn) in /usr/share/nodejs.
  export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
  emcmake cmake -S . -B build-wasm -DCMAKE_BUILD_TYPE=Release -DORVEK_BOOK_DIR="$PWD/build" \
    -DORVEK_WEB_OUT="$PWD/build-wasm/public/engine" >/dev/null &&
  cmake --build build-wasm -j "$jobs" &&
  (
    cd web &&
    { npm ls --all >/dev/null 2>&1 || npm ci --no-audit --no-fund --loglevel=error; } &&
    ORVEK_ENGINE_DIR="$PWD/../build-wasm/public" ORVEK_WEB_DIR="$PWD/../build/web" npx vite build --logLevel warn
  ) &&
  echo "The page is in build/web/ ($(du -sb build/web | cut -f1) bytes)"
}

case "${1:-play}" in
  play)
    # The engine and the bundled book alone: no tests, micro-benchmarks or
    # 32-bit programs, whose options stay as they were for the next "test".
    configure build -DORVEK_PLAY_ONLY=ON
    cmake --build build -j "$jobs" --target orvek64 orvek_book
    export ORVEKHOME="$PWD/build"
    cd build && exec ./orvek64 "${@:2}"
    ;;
  test)
    build build
    need_32bit_emulator build
    # The browser tests need the page; without Emscripten or npm they are
    # skipped, each with its reason.
    if command -v emcc >/dev/null && command -v npm >/dev/null; then
      # No stale page is tested: without a fresh one the tests say why not.
      build_web || { rm -rf build/web; echo "note: the web page could not be built; the browser tests are skipped" >&2; }
    else
      echo "note: no Emscripten or npm; the browser tests are skipped" >&2
    fi
    (cd build && ctest --output-on-failure -j "$jobs")
    echo "$(sed -n 3p build/run32.txt 2>/dev/null)"
    if [ "${2:-}" != "--quick" ]; then
      # The sanitizers instrument the 64-bit programs only; the 32-bit ones
      # would be the release pass's programs again, so they are not rebuilt.
      build build-sanitize -DORVEK_SANITIZE=ON -DORVEK_BUILD_BENCH=OFF -DORVEK_BUILD_32=OFF
      (cd build-sanitize && ctest --output-on-failure -j "$jobs")
      # The parallel searches' own tests under ThreadSanitizer (a report fails
      # them: the engine then exits with TSan's status, the tests on its first);
      # the full search's tests with threads are among them.
      cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Release -DORVEK_SANITIZE_THREADS=ON -DORVEK_BUILD_32=OFF \
        -DORVEK_BUILD_BENCH=OFF >/dev/null
      cmake --build build-tsan -j "$jobs" --target run32-probe search_threads_test e2e_threads_test search_full_test
      (cd build-tsan && TSAN_OPTIONS="halt_on_error=1 exitcode=66" ctest --output-on-failure -j "$jobs" -R "run32_probe|Threads")
    fi
    ;;
  package)
    build build
    rm -f build/orvek_*.deb
    (cd build && cpack -G DEB >/dev/null)
    deb=$(ls build/orvek_*.deb)
    if command -v lintian >/dev/null; then
      # lintian warns when run as root; its verdict is what counts.
      lintian --fail-on error "$deb" 2> >(grep -v 'root privileges' >&2)
    else
      echo "note: lintian is not installed; the package was not checked" >&2
    fi
    dpkg-deb -c "$deb"
    echo "$deb"
    ;;
  web)
    build build
    build_web
    [ "${2:-}" = --no-serve ] && exit 0
    exec node web/tools/serve.mjs build/web 8080
    ;;
  *)
    echo "usage: ./build.sh [play|test [--quick]|package|web [--no-serve]]" >&2
    exit 2
    ;;
esac
