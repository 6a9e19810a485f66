#!/usr/bin/env bash
# Runs The Morsello's LV2 bundle in jalv on a JACK server of the test's own and records what jalv
# passes after it restores a saved state, for the comparison tests (JalvRestoreTests.cpp).
#
#   run_jalv_restore.sh LV2_BUNDLE LV2_CORE_BUNDLE PLUGIN_URI SAVE_TOOL LOOP_TOOL OUT_DIR
#
# 1. SAVE_TOOL (our lilv host) chooses a recipe, edits it and saves the state directory
#    OUT_DIR/presets/state.lv2, as a host saves a project.
# 2. jackd starts on the dummy driver under a server name of its own (so it never meets a
#    user's server): 48 kHz, 256-frame periods, synchronous, without real-time scheduling.
# 3. "start": jalv -l loads the state when it starts; "running": jalv starts fresh, runs for a
#    second, then applies the same state through its "preset" command while its engine runs
#    (the state directory is on LV2_PATH, so jalv lists it among the plug-in's presets; jalv
#    applies a preset only after its "presets" command has listed, and so loaded, it).
# 4. Each time LOOP_TOOL plays the test signal into jalv and records what comes back:
#    OUT_DIR/NAME-input.wav and OUT_DIR/NAME-output.wav.
# jalv runs with a private HOME; its LV2_PATH holds our bundle, the saved state and the system's
# LV2 folder (for LV2's core description).
set -euo pipefail
lv2_bundle="$1" core_bundle="$2" plugin_uri="$3" save_tool="$4" loop_tool="$5" out_dir="$6"

for program in jalv jackd jack_wait jack_lsp; do
    if ! command -v "$program" >/dev/null; then
        echo "$program is missing: scripts/test.sh installs Debian's packages jalv and jackd2" >&2
        exit 1
    fi
done

rm -rf "$out_dir"
mkdir -p "$out_dir/home" "$out_dir/lv2" "$out_dir/presets"
ln -s "$lv2_bundle" "$out_dir/lv2/"
export HOME="$out_dir/home"
export LV2_PATH="$out_dir/lv2:$out_dir/presets:$(dirname "$core_bundle")"
state_dir="$out_dir/presets/state.lv2"

"$save_tool" "$lv2_bundle" "$core_bundle" "$plugin_uri" "$state_dir"

# The server's name is the test's own; clients started here find it through this variable.
export JACK_DEFAULT_SERVER="morsello-jalv-test-$$"
export JACK_NO_AUDIO_RESERVATION=1
# Clients never start a server of their own (jalv would start a default one).
export JACK_NO_START_SERVER=1
jackd_pid="" jalv_pid=""

stop_all() {
    exec 3>&- 2>/dev/null || true
    if [ -n "$jalv_pid" ]; then kill "$jalv_pid" 2>/dev/null || true; wait "$jalv_pid" 2>/dev/null || true; fi
    if [ -n "$jackd_pid" ]; then kill "$jackd_pid" 2>/dev/null || true; wait "$jackd_pid" 2>/dev/null || true; fi
}
trap stop_all EXIT

# -S: the server waits for every client in each cycle, so a busy machine delays a cycle
# instead of dropping one; -t: a generous client time-out for a shared machine.
jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -S -t 10000 -d dummy -r 48000 -p 256 -C 2 -P 2 >"$out_dir/jackd.log" 2>&1 &
jackd_pid=$!
if ! timeout 20 jack_wait -w >/dev/null; then
    echo "the test's JACK server did not start:" >&2
    cat "$out_dir/jackd.log" >&2
    exit 1
fi

# Starts jalv with the given options, its commands read from a pipe (file descriptor 3), and
# waits until its ports are there.
client="morsello-jalv"
start_jalv() {
    local name="$1"
    shift
    rm -f "$out_dir/$name.commands"
    mkfifo "$out_dir/$name.commands"
    jalv -n "$client" -x "$@" <"$out_dir/$name.commands" >"$out_dir/$name-jalv.log" 2>&1 &
    jalv_pid=$!
    exec 3>"$out_dir/$name.commands"
    for _ in $(seq 200); do
        if jack_lsp 2>/dev/null | grep -qx "$client:audio_out_2"; then
            return 0
        fi
        sleep 0.1
    done
    echo "jalv did not start:" >&2
    cat "$out_dir/$name-jalv.log" >&2
    exit 1
}

stop_jalv() {
    local name="$1"
    # jalv ends when its command input ends.
    exec 3>&-
    if ! timeout 20 tail --pid="$jalv_pid" -f /dev/null; then
        echo "jalv did not end after its input closed" >&2
        exit 1
    fi
    wait "$jalv_pid" || { echo "jalv failed:" >&2; cat "$out_dir/$name-jalv.log" >&2; exit 1; }
    jalv_pid=""
}

record() {
    local name="$1"
    if ! timeout 60 "$loop_tool" "$client" "$out_dir/$name" >>"$out_dir/$name-loop.log" 2>&1; then
        echo "recording '$name' failed:" >&2
        cat "$out_dir/$name-loop.log" "$out_dir/$name-jalv.log" >&2
        exit 1
    fi
}

# The state loaded when jalv starts.
start_jalv start -l "$state_dir"
sleep 0.5
record start
stop_jalv start

# The state applied while jalv's engine runs, after a second on the plug-in's first recipe.
start_jalv running "$plugin_uri"
sleep 1
printf 'presets\npreset file://%s/state.ttl\n' "$state_dir" >&3
sleep 0.5
record running
stop_jalv running
# (jalv's output reaches its log when it ends.)
if ! grep -q "^file://$state_dir/state.ttl (folded napkin, edited)\$" "$out_dir/running-jalv.log"; then
    echo "jalv does not list the saved state among the presets:" >&2
    cat "$out_dir/running-jalv.log" >&2
    exit 1
fi

echo "recordings in $out_dir"
