#!/usr/bin/env bash
# Runs one of Ardour's session tools (ardour7-export, ardour7-lua) again and again, each run
# bounded by a time-out, and records how each ended: for the investigation of the tools' crashes
# and hangs (docs/hosts.md, "Ardour 7.3"). Not part of the test command.
#
#   session_tool_loop.sh TOOL RUNS OUT_DIR TIMEOUT_SECONDS ARGUMENT...
#
# TOOL is the tool's name (ardour7-export, ardour7-lua), run with the ARGUMENTs; give HOME as
# tests/daw/run_daw_sessions.sh sets it, so the tool finds the same plug-ins. A run still going
# at the time-out has every thread's stack written to OUT_DIR/hang-N.txt before it is killed; a
# run that dumps core has the core's stacks written to OUT_DIR/crash-N.txt. With LOOP_WRAPPER
# set (for example "valgrind --error-exitcode=99"), the tool's program runs inside it.
# OUT_DIR/summary gets one line per run: number, outcome (ok, exit=N, signal=NAME, hang),
# seconds; OUT_DIR/run-N.log the run's output.
set -uo pipefail
tool="$1" runs="$2" out_dir="$3" limit="$4"
shift 4
read -r -a wrapper <<<"${LOOP_WRAPPER:-}"
case "$tool" in
    ardour7-lua) program=/usr/lib/ardour7/luasession ;;
    *) program="/usr/lib/ardour7/utils/$tool" ;;
esac

mkdir -p "$out_dir"
out_dir="$(cd "$out_dir" && pwd)"
cd "$out_dir"
ulimit -c unlimited

# The environment of Debian's wrapper script (/usr/bin/ardour7-*), so the program itself runs
# and is the process the time-out and the debugger meet.
export GTK_PATH=/etc/ardour7:/usr/lib/ardour7 LD_LIBRARY_PATH=/usr/lib/ardour7${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
export ARDOUR_DATA_PATH=/usr/share/ardour7 ARDOUR_CONFIG_PATH=/etc/ardour7 ARDOUR_DLL_PATH=/usr/lib/ardour7
export VAMP_PATH=/usr/lib/ardour7/vamp

for run in $(seq "$runs"); do
    rm -f core core.*
    start=$(date +%s)
    "${wrapper[@]}" "$program" "$@" >"$out_dir/run-$run.log" 2>&1 &
    pid=$!
    outcome=""
    while kill -0 "$pid" 2>/dev/null; do
        if [ $(($(date +%s) - start)) -ge "$limit" ]; then
            outcome=hang
            gdb -p "$pid" -batch -ex "thread apply all bt" >"$out_dir/hang-$run.txt" 2>&1
            kill -KILL "$pid"
            break
        fi
        sleep 0.5
    done
    wait "$pid"
    status=$?
    if [ -z "$outcome" ]; then
        if [ "$status" -eq 0 ]; then
            outcome=ok
        elif [ "$status" -gt 128 ]; then
            outcome="signal=$(kill -l $((status - 128)))"
        else
            outcome="exit=$status"
        fi
    fi
    for core in core core.*; do
        if [ -f "$core" ]; then
            gdb -batch -ex "thread apply all bt" "$program" "$core" >"$out_dir/crash-$run.txt" 2>&1
            rm -f "$core"
        fi
    done
    echo "$run $outcome $(($(date +%s) - start))" | tee -a "$out_dir/summary"
done
