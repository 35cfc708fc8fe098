# Sourced by scripts/test.sh: a private cupsd for the spooler tests, with its own
# configuration, port on 127.0.0.1 and spool in a temporary folder; the machine's own CUPS
# is never touched. Its default destination, "norva_etiquetas", is a raw queue that sends
# each job to 127.0.0.1:$NORVA_TEST_CUPS_PRINTER_PORT, where the tests run their printer
# emulator.
#   exports CUPS_SERVER, NORVA_TEST_CUPS_QUEUE, NORVA_TEST_CUPS_PRINTER_PORT

norva_cups_stop() {
    if [ -n "${norva_cups_pid:-}" ]; then
        kill "$norva_cups_pid" 2>/dev/null || true
        wait "$norva_cups_pid" 2>/dev/null || true
        norva_cups_pid=
    fi
    [ -n "${norva_cups_dir:-}" ] && [ -z "${NORVA_KEEP_TEST_DIR:-}" ] && rm -rf "$norva_cups_dir"
    return 0
}

norva_cups_start() {
    local cupsd dir port printer_port user group
    cupsd=$(command -v cupsd || echo /usr/sbin/cupsd)
    [ -x "$cupsd" ] || { echo "cupsd not found (package cups-daemon)" >&2; return 1; }
    dir=$(mktemp -d /tmp/norva-cups.XXXXXX)
    norva_cups_dir=$dir
    # The backends run as the unprivileged user and must reach the spool.
    chmod 755 "$dir"
    mkdir -p "$dir/etc/ppd" "$dir/spool/tmp" "$dir/cache" "$dir/run" "$dir/log"
    port=$(norva_free_port)
    printer_port=$(norva_free_port)
    if [ "$(id -u)" -eq 0 ]; then
        user=lp group=lp
    else
        user=$(id -un) group=$(id -gn)
    fi
    cat >"$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/run
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
Printcap $dir/run/printcap
User $user
Group $group
SystemGroup $(id -gn)
CONF
    cat >"$dir/etc/cupsd.conf" <<CONF
Listen 127.0.0.1:$port
LogLevel warn
WebInterface No
Browsing No
BrowseLocalProtocols none
DefaultShared No
DefaultAuthType None
MaxJobs 0
PreserveJobHistory Yes
<Location />
  Order allow,deny
  Allow 127.0.0.1
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
    chmod 644 "$dir/etc/"*.conf
    "$cupsd" -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 &
    norva_cups_pid=$!
    export CUPS_SERVER=127.0.0.1:$port
    local i
    for i in $(seq 1 100); do
        lpstat -r >/dev/null 2>&1 && break
        kill -0 "$norva_cups_pid" 2>/dev/null || break
        sleep 0.1
    done
    if ! lpstat -r >/dev/null 2>&1; then
        echo "cupsd did not start:" >&2
        cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null
        return 1
    fi
    lpadmin -p norva_etiquetas -E -v "socket://127.0.0.1:$printer_port" >/dev/null &&
        lpadmin -d norva_etiquetas >/dev/null || {
        echo "cannot create the test print queue" >&2
        cat "$dir/log/error_log" >&2 2>/dev/null
        return 1
    }
    export NORVA_TEST_CUPS_QUEUE=norva_etiquetas
    export NORVA_TEST_CUPS_PRINTER_PORT=$printer_port
}

# Chained onto whatever the caller's EXIT trap already does; the caller's positional
# parameters stay untouched.
norva_cups_chain_trap() {
    local previous
    previous=$(trap -p EXIT)
    if [ -n "$previous" ]; then
        eval "set -- $previous"
        trap "norva_cups_stop; $3" EXIT
    else
        trap norva_cups_stop EXIT
    fi
}
norva_cups_chain_trap
norva_cups_start
