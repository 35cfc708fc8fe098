# Sourced by scripts/run.sh: a network label printer for the demo station. The emulator
# saves each label it receives under var/labels/ (job-N.prn, and its preview job-N.png);
# the station prints to the designation in NORVA_DEVICES_PRINTER (the setting
# Devices/Printer), e.g. tcp://127.0.0.1:9100.
# NORVA_PRINTER_PORT chooses the port (default: any free one); NORVA_PRINTER_MODE a fault
# mode of the emulator (its --help lists them; default normal).

norva_printer_stop() {
    if [ -n "${norva_printer_pid:-}" ]; then
        kill "$norva_printer_pid" 2>/dev/null || true
        wait "$norva_printer_pid" 2>/dev/null || true
        norva_printer_pid=
    fi
    return 0
}

norva_printer_start() {
    local bin=$NORVA_BIN/norva-printer-emulator
    local labels=$NORVA_VAR/labels portfile i port=
    [ -x "$bin" ] || { echo "printer emulator not built: $bin" >&2; return 1; }
    mkdir -p "$labels"
    portfile=$NORVA_VAR/printer.port
    rm -f "$portfile"
    "$bin" --port "${NORVA_PRINTER_PORT:-0}" --mode "${NORVA_PRINTER_MODE:-normal}" --png --dir "$labels" \
        >"$portfile" &
    norva_printer_pid=$!
    for i in $(seq 1 250); do
        port=$(head -n 1 "$portfile" 2>/dev/null || true)
        [ -n "$port" ] && break
        kill -0 "$norva_printer_pid" 2>/dev/null || break
        sleep 0.02
    done
    [ -n "$port" ] || { echo "printer emulator did not start" >&2; return 1; }
    export NORVA_DEVICES_PRINTER=tcp://127.0.0.1:$port
    echo "Label printer emulator at $NORVA_DEVICES_PRINTER, labels saved in $labels"
}

# Chained onto whatever the caller's EXIT trap already does; the caller's positional
# parameters stay untouched.
norva_printer_chain_trap() {
    local previous
    previous=$(trap -p EXIT)
    if [ -n "$previous" ]; then
        eval "set -- $previous"
        trap "norva_printer_stop; $3" EXIT
    else
        trap norva_printer_stop EXIT
    fi
}
norva_printer_chain_trap
norva_printer_start
