#!/bin/sh
# Renders the demo project on a fresh machine: installs the packages the
# build needs, builds the Corvane program, writes the demo project (a few
# bars whose sounds the program synthesises) and renders it to a WAV file.
# Usage: scripts/run.sh [build folder]
set -eu

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"

"$root/scripts/install-dependencies.sh"

export CCACHE_BASEDIR="$root"
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
export CCACHE_NOHASHDIR=1

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target Corvane

project="$("$build/CorvaneDemo" "$build/demo")"
"$build/Corvane" render "$project" --output "$build/demo/demo.wav"
