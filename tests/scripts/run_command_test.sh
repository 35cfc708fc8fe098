#!/usr/bin/env bash
# The run command as a user meets it, on the programs of this build and a station folder of
# its own (its own cluster on a free port: the suite's server is never touched):
#  1. a first start under a process listing: no password on any command line;
#  2. a concurrent start: one line, and the first run untouched;
#  3. a start with nothing changed: nothing loaded, no NOTICE (its time is printed);
#  4. a password changed in the settings: loaded once, and the host logs in with it.
#   run_command_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
# The suite's settings and passwords are not the station's.
for v in $(compgen -e); do
    case $v in NORVA_*) unset "$v" ;; esac
done
source "$(dirname "$0")/../../scripts/lib/common.sh"
source "$(dirname "$0")/lib.sh"
export QT_QPA_PLATFORM=offscreen

work=$(mktemp -d /tmp/norva-run-test.XXXXXX)
chmod 755 "$work"
var=$work/var
settings=$var/norva.ini
run_pid='' host_pid='' failures=0

cleanup() {
    [ -z "$host_pid" ] || kill "$host_pid" 2>/dev/null || true
    if [ -n "$run_pid" ] && ! wait_for 30 eval '! alive $run_pid'; then
        kill "$run_pid" 2>/dev/null || true
    fi
    norva_pg_stop "$var/pgdata" || true
    rm -rf "$work"
}
trap cleanup EXIT

# Stands before the host: says it was reached, waits to be released, then becomes the host.
cat >"$work/hold.sh" <<'HOLD'
#!/usr/bin/env bash
echo "$$ $(date +%s.%N)" >"$NORVA_TEST_HOLD.tmp"
mv "$NORVA_TEST_HOLD.tmp" "$NORVA_TEST_HOLD.reached"
for _ in $(seq 6000); do
    [ -e "$NORVA_TEST_HOLD.release" ] && exec "$@"
    sleep 0.05
done
exit 1
HOLD
chmod +x "$work/hold.sh"

run_command() {
    NORVA_VAR_DIR=$var NORVA_BUILD_DIR=$build "$@" bash "$NORVA_ROOT/scripts/run.sh" --no-build
}

# start_run NAME [wrapper...]: a run in the background, held before its host.
start_run() {
    local name=$1
    shift
    start_time=$(date +%s.%N)
    NORVA_TEST_HOLD=$work/$name NORVA_HOST_LAUNCHER=$work/hold.sh \
        run_command "$@" >"$work/$name.out" 2>&1 &
    run_pid=$!
    wait_for 240 eval "[ -e $work/$name.reached ] || ! alive $run_pid" || fatal "$name: run did not reach the host"
    [ -e "$work/$name.reached" ] || fatal "$name: run ended early: $(cat "$work/$name.out")"
    read -r host_pid reached_time <"$work/$name.reached"
    port=$(sed -n 's/.*database port \([0-9]*\).*/\1/p' "$var/run.info")
}

# The host logs in as the operator, opens the module's session naming him and closes its
# own login: the module's session is what stays.
operator_connected() {
    [ "$(norva_psql "$var/pgdata" "$port" postgres -tAc \
        "SELECT count(*) > 0 FROM pg_stat_activity WHERE usename = 'norva_user'" 2>/dev/null)" = t ]
}

# finish_run NAME: releases the host; it must log in (or end well on its own); then it is
# closed and the run must stop everything it started.
finish_run() {
    local name=$1 status=0
    touch "$work/$name.release"
    wait_for 120 eval '! alive $run_pid || operator_connected' || fail "$name: the host did not log in"
    kill "$host_pid" 2>/dev/null || true # it may have ended on its own
    wait_for 60 eval '! alive $run_pid' || fatal "$name: run did not end after its host"
    wait "$run_pid" || status=$?
    # 143: the host was closed by the test after it logged in.
    [ $status -eq 0 ] || [ $status -eq 143 ] || fail "$name: run ended with $status: $(cat "$work/$name.out")"
    run_pid='' host_pid=''
    pg_as_owner "$(norva_pg_bindir)/pg_ctl" -D "$var/pgdata" status >/dev/null &&
        fail "$name: the database server was left running"
    grep -q NOTICE "$work/$name.out" && fail "$name printed NOTICEs: $(cat "$work/$name.out")"
    return 0
}

loads_of() { grep -c '^Loading ' "$work/$1.out" || true; }

# 1. First start, every program it starts listed with its arguments.
tracer=(strace -f --seccomp-bpf -qq -s 65535 -e trace=execve -o "$work/exec.log")
if ! "${tracer[@]}" true 2>"$work/strace.err"; then
    echo "NOTE: command lines not checked, strace cannot trace here: $(cat "$work/strace.err")"
    tracer=()
fi
start_run first "${tracer[@]}"
operator_password=$(sed -n 's/^OperatorPassword=//p' "$settings")
role_password=$(sed -n 's/^RolePassword=//p' "$settings")
[[ $operator_password =~ ^[a-z0-9]{12}$ ]] || fail "operator password not lower case: $operator_password"
[ -n "$role_password" ] || fail "no role password in $settings"
[ "$(loads_of first)" = 1 ] || fail "first start: not one load line: $(cat "$work/first.out")"
[ "$(stat -c %a "$var/pgpass")" = 600 ] || fail "password file readable by others"
host_env=$(tr '\0' '\n' <"/proc/$host_pid/environ")
grep -q '^NORVA_HOST_CONNECTIONSTRING=.*passfile=' <<<"$host_env" ||
    fail "host connection string without password file"

# The demo terminal's devices, as the host finds them: its printer "PRINTER" is an emulator
# that saves each label in var/labels/ with its preview, its scale "SCALE" a pseudo-terminal.
printer=$(sed -n 's|^NORVA_DEVICES_PRINTER=tcp://127.0.0.1:\([0-9]*\)$|\1|p' <<<"$host_env")
scale=$(sed -n 's/^NORVA_DEVICES_SCALE=//p' <<<"$host_env")
grep -qx 'ClientName=ESTACAO01' <<<"$host_env" || fail "the host is not terminal ESTACAO01"
[ -c "$scale" ] || fail "demo scale is no terminal: '$scale'"
[ "$(norva_psql "$var/pgdata" "$port" norva -tAc "SELECT string_agg(b.porta_impressora_1 || ' ' ||
    i.porta, ',') FROM norva_pcp.parametro_balanca b JOIN norva_pcp.parametro_balanca_item i
    USING (id_parametro_balanca) WHERE b.estacao = 'ESTACAO01'")" = "PRINTER SCALE" ] ||
    fail "the demo terminal does not print to PRINTER and weigh on SCALE"
if [ -z "$printer" ]; then
    fail "no demo printer in the host's environment"
else
    printf 'CX TESTE\r\n' >"/dev/tcp/127.0.0.1/$printer" || fail "demo printer unreachable"
    label_saved() { grep -rlq $'^CX TESTE\r$' "$var/labels" 2>/dev/null; }
    wait_for 10 label_saved || fail "the demo printer kept no label in $var/labels"
    preview_saved() { compgen -G "$var/labels/job-*.png" >/dev/null; }
    wait_for 10 preview_saved || fail "the demo printer wrote no preview beside its label"
fi

# 2. A concurrent start says so in one line and leaves the first run as it was.
settings_before=$(sha256sum "$settings")
second_status=0
second=$(run_command 2>&1) || second_status=$?
[ $second_status -ne 0 ] || fail "concurrent start succeeded"
[ "$(wc -l <<<"$second")" = 1 ] || fail "concurrent start: more than one line: $second"
[[ $second == *"already running in $var"*"port $port"* ]] || fail "concurrent start: $second"
alive "$run_pid" && alive "$host_pid" || fail "concurrent start ended the first run"
norva_psql "$var/pgdata" "$port" norva -tAc "SELECT 1" >/dev/null || fail "concurrent start stopped the server"
[ "$(sha256sum "$settings")" = "$settings_before" ] || fail "concurrent start rewrote the settings"
finish_run first

if [ ${#tracer[@]} -gt 0 ]; then
    for pid in $(sed -n 's/^\([0-9]*\) execve("[^"]*\(norva-printer-emulator\|norva_scale_simulator\)".*/\1/p' "$work/exec.log"); do
        alive "$pid" && fail "device program $pid left running"
    done
    grep -q 'execve("[^"]*psql"' "$work/exec.log" || fatal "process listing holds no psql: $(head "$work/exec.log")"
    for secret in "$operator_password" "$role_password"; do
        grep -F -- "$secret" "$work/exec.log" && fail "a password on a command line"
    done
fi
for secret in "$operator_password" "$role_password"; do
    grep -F -- "$secret" "$var/pgdata/server.log" && fail "a password in the server log"
    grep -qF -- "$secret" <<<"$host_env" && fail "a password in the host's environment"
done

# 3. Nothing changed: nothing loaded.
start_run again
awk -v a="$start_time" -v b="$reached_time" 'BEGIN { printf "second start reached the host in %.2f s\n", b - a }'
[ "$(loads_of again)" = 0 ] || fail "second start loaded: $(cat "$work/again.out")"
finish_run again

# 4. A password changed in the settings reaches the role.
sed -i 's/^OperatorPassword=.*/OperatorPassword=changed4test/' "$settings"
start_run changed
[ "$(loads_of changed)" = 1 ] || fail "changed settings: not one load line: $(cat "$work/changed.out")"
finish_run changed

[ $failures -eq 0 ] || exit 1
echo "run command: all checks passed"
