#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the program with no display to open: --help and --version answer on standard output with
# status 0, and any other argument changes nothing.
# Usage: check_options.sh PROGRAM NAME VERSION BACKEND
set -euo pipefail
program=$1 name=$2 version=$3 backend=$4

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failures=0
fail() { echo "check_options: $*" >&2; failures=$((failures + 1)); }

# run ARGUMENTS...: the program's status, standard output and error in $status, $stdout, $stderr.
run() {
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$@" >"$out/stdout" \
    2>"$out/stderr" </dev/null || status=$?
  stdout=$(cat "$out/stdout") stderr=$(cat "$out/stderr")
}

# The environment each back end reads, as the help lists it.
case $backend in
  qt) variables="QT_QPA_PLATFORM WAYLAND_DISPLAY XDG_RUNTIME_DIR DISPLAY QT_SCALE_FACTOR" ;;
  x11) variables="DISPLAY" ;;
  *) variables="" ;;
esac

for arguments in "--help" "--frobnicate --help --version" "x --help"; do
  # shellcheck disable=SC2086 # each word is an argument
  run $arguments
  [ "$status" -eq 0 ] && [ -z "$stderr" ] ||
    fail "$arguments: status $status, standard error \"$stderr\""
  [ "$(head -n 1 <<<"$stdout")" = "Usage: $name [--help | --version]" ] ||
    fail "$arguments: no usage line: $stdout"
  grep -q "^  --version  " <<<"$stdout" || fail "$arguments: the help names no --version"
  for variable in $variables; do
    grep -q "^  $variable  " <<<"$stdout" || fail "$arguments: the help names no $variable"
  done
done

for arguments in "--version" "--version --help"; do
  # shellcheck disable=SC2086
  run $arguments
  [ "$status" -eq 0 ] && [ "$stdout" = "$name $version" ] && [ -z "$stderr" ] ||
    fail "$arguments: status $status, \"$stdout\", standard error \"$stderr\""
done

# Other arguments, and options after "--", are ignored: the program starts as without any, and
# stops as it does without a display.
run
bare_status=$status bare_stderr=$stderr
[ "$bare_status" -ne 0 ] && [ -n "$bare_stderr" ] ||
  fail "without a display the program did not stop: status $bare_status"
for arguments in "--frobnicate" "-h" "--help=x" "-- --help" "-- x --version"; do
  # shellcheck disable=SC2086
  run $arguments
  [ "$status" -eq "$bare_status" ] && [ "$stderr" = "$bare_stderr" ] && [ -z "$stdout" ] ||
    fail "$arguments: status $status, \"$stdout\", standard error \"$stderr\"; without: $bare_status, \"$bare_stderr\""
done

# An answer that cannot be written is no answer.
status=0
message=$("$program" --help 2>&1 >/dev/full) || status=$?
[ "$status" -eq 1 ] && [ "$message" = "$name: cannot write to standard output: No space left on device" ] ||
  fail "--help to a full disk: status $status, \"$message\""

[ "$failures" -eq 0 ] || exit 1
echo "options checked: --help, --version, ignored arguments, a full standard output"
