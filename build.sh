#!/usr/bin/env bash
# Installs what is missing on a Debian machine, builds, then either starts the
# engine at the console with the bundled opening book ("play") or runs the
# whole test suite ("test"; "test --sanitize" adds the ASan+UBSan run).
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake make g++ g++-multilib libgtest-dev libbenchmark-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

jobs=$(nproc 2>/dev/null || echo 2)
build() {  # build DIR [cmake options...]
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

case "${1:-play}" in
  play)
    build build
    export ORVEKHOME="$PWD/build"
    cd build && exec ./orvek64 "${@:2}"
    ;;
  test)
    build build
    (cd build && ctest --output-on-failure -j "$jobs")
    if [ "${2:-}" = "--sanitize" ]; then
      build build-sanitize -DORVEK_SANITIZE=ON -DORVEK_BUILD_BENCH=OFF
      (cd build-sanitize && ctest --output-on-failure -j "$jobs")
    fi
    ;;
  *)
    echo "usage: ./build.sh [play|test [--sanitize]]" >&2
    exit 2
    ;;
esac
