#!/usr/bin/env bash
# Runs one test program in a fresh temporary folder with its own home and
# configuration and state folders, so that no test ever sees the user's real files.
set -u
dir=$(mktemp -d "${TMPDIR:-/tmp}/nivra-test.XXXXXX")
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/home" "$dir/config" "$dir/data" "$dir/state" "$dir/cache" "$dir/runtime"
chmod 700 "$dir/runtime"
export HOME="$dir/home" XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" XDG_STATE_HOME="$dir/state" \
       XDG_CACHE_HOME="$dir/cache" XDG_RUNTIME_DIR="$dir/runtime" TMPDIR="$dir"
cd "$dir" || exit 1
"$@"
