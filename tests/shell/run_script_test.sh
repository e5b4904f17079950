#!/usr/bin/env bash
# ./run starts the program in the folder the user typed it in, so a relative path among its arguments
# ("./run Hotel.kvd") names a file there, and it builds the service-code tool beside the program. A copy
# of run is started from another folder, in a checkout whose package, configure and build steps, cmake
# and program are stand-ins that write down what they were asked and where.
# Argument: the run script.
set -euo pipefail
run_script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
checkout=$work/checkout
program_folder=$checkout/build/src/shell
mkdir -p "$checkout/scripts" "$program_folder" "$work/bin" "$work/user"
cp "$run_script" "$checkout/run"
log=$work/log

stand_in() { # <path> <line it writes to the log>
  printf '#!/bin/sh\necho "%s" >> "%s"\n' "$2" "$log" > "$1"
  chmod +x "$1"
}
stand_in "$checkout/scripts/deps" 'deps'
stand_in "$checkout/scripts/configure" 'configure in $PWD: $*'
stand_in "$work/bin/cmake" 'cmake in $PWD: $*'
# The program opens the project as the real one does: relative to the folder it runs in.
stand_in "$program_folder/Kivo Zodazivu" 'program in $PWD: $*'
printf '[ -f "$1" ] && echo "opened $1: $(cat "$1")" >> "%s"\n' "$log" >> "$program_folder/Kivo Zodazivu"
echo 'the hotel' > "$work/user/Hotel.kvd"
echo 'another' > "$checkout/Hotel.kvd"

(cd "$work/user" && env -u KESTAL_BUILD_DIR PATH="$work/bin:$PATH" "$checkout/run" Hotel.kvd)

expected="deps
configure in $checkout: build
cmake in $checkout: --build build --target kestal kestal_service_code
program in $work/user: Hotel.kvd
opened Hotel.kvd: the hotel"
if [ "$(cat "$log")" != "$expected" ]; then
  echo "run did:"; cat "$log"; echo "expected:"; echo "$expected"
  exit 1
fi
echo "run keeps the user's folder for the program and builds the service-code tool"
