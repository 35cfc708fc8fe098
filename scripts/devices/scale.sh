# Demo scale for the run command: the scale simulator on a pseudo-terminal (or a TCP port),
# started in the background while the station runs and stopped when the shell exits.
# Sourced by scripts/run.sh after the build.
#   NORVA_SCALE_SIMULATOR  pty (default), tcp or off
#   NORVA_SCALE_FORMAT     generic (default), sequence, bracket, lider, toledo, libratek, digitron
#   NORVA_SCALE_SCRIPT     weight script (simulator syntax); NORVA_SCALE_RATE frames/s (10)
#   NORVA_SCALE_TCP_PORT   TCP port in tcp mode (default: any free one)
# Exports NORVA_DEVICES_SCALE (the pseudo-terminal: a scale port named "SCALE" in the
# workstation parameters opens it) or NORVA_SCALE_SIMULATOR_ADDRESS (host:port).

norva_scale_start() {
    local mode=${NORVA_SCALE_SIMULATOR:-pty} bin=$NORVA_BIN/norva_scale_simulator
    local args=(--format "${NORVA_SCALE_FORMAT:-generic}" --rate "${NORVA_SCALE_RATE:-10}")
    [ -n "${NORVA_SCALE_SCRIPT:-}" ] && args+=(--script "$NORVA_SCALE_SCRIPT")
    case $mode in
        off) return 0 ;;
        pty) args+=(--pty) ;;
        tcp) args+=(--tcp "${NORVA_SCALE_TCP_PORT:-0}") ;;
        *) echo "NORVA_SCALE_SIMULATOR: pty, tcp or off, not '$mode'" >&2; return 1 ;;
    esac
    [ -x "$bin" ] || { echo "scale simulator not built: $bin" >&2; return 1; }

    NORVA_SCALE_OUTPUT=$(mktemp /tmp/norva-scale.XXXXXX)
    "$bin" "${args[@]}" >"$NORVA_SCALE_OUTPUT" 2>&1 &
    NORVA_SCALE_PID=$!

    local line="" i
    for i in $(seq 250); do
        line=$(head -n 1 "$NORVA_SCALE_OUTPUT" 2>/dev/null || true)
        [ -n "$line" ] && break
        kill -0 "$NORVA_SCALE_PID" 2>/dev/null || break
        sleep 0.02
    done
    case $line in
        "pty "*) export NORVA_DEVICES_SCALE=${line#pty } ;;
        "tcp "*) export NORVA_SCALE_SIMULATOR_ADDRESS=${line#tcp } ;;
        *) echo "scale simulator did not start: $(cat "$NORVA_SCALE_OUTPUT")" >&2
           norva_scale_stop; return 1 ;;
    esac
    echo "Demo scale (${NORVA_SCALE_FORMAT:-generic}) on ${line#* }."
}

norva_scale_stop() {
    if [ -n "${NORVA_SCALE_PID:-}" ]; then
        kill "$NORVA_SCALE_PID" 2>/dev/null || true
        wait "$NORVA_SCALE_PID" 2>/dev/null || true
        NORVA_SCALE_PID=
    fi
    [ -n "${NORVA_SCALE_OUTPUT:-}" ] && rm -f "$NORVA_SCALE_OUTPUT"
    return 0
}

# Chain onto whatever EXIT trap the caller set (the database shutdown), keeping it.
norva_scale_trap_body() { printf '%s' "${2:-}"; }
norva_scale_previous_trap=$(eval "norva_scale_trap_body $(trap -p EXIT | sed 's/^trap //')")
trap "norva_scale_stop; $norva_scale_previous_trap" EXIT
norva_scale_start
