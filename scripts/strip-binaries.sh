#!/usr/bin/env bash
# Strips the release binaries as Debian's packaging tools strip them, keeping their symbols
# apart: each file's symbol tables (and DWARF, when a build has it) go to
# <debug root>/usr/lib/debug/.build-id/<xx>/<rest of the build ID>.debug, where gdb and other
# debuggers look them up by the binary's build ID. The stripped binary keeps its build ID.
# Shared objects (*.so: the plug-ins) keep the dynamic symbols a host needs; executables keep
# nothing more than they need to run.
# usage: strip-binaries.sh <debug root> <ELF file>...
set -euo pipefail
debug_root="$1"
shift

for file in "$@"; do
    id="$(readelf -n "$file" | sed -n 's/^ *Build ID: *//p')"
    [ -n "$id" ] || { echo "no build ID in $file"; exit 1; }
    debug="$debug_root/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug"
    mkdir -p "$(dirname "$debug")"
    objcopy --only-keep-debug --compress-debug-sections "$file" "$debug"
    chmod 644 "$debug"

    case "$file" in
        *.so) strip --remove-section=.comment --remove-section=.note --strip-unneeded "$file" ;;
        *) strip --remove-section=.comment --remove-section=.note "$file" ;;
    esac
done
