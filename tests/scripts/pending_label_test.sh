#!/usr/bin/env bash
# The pending labels at the demo station, by keyboard alone, through the run command on the
# programs of this build (a display and a station folder of its own):
#  1. a jammed printer reads a box's whole label and never closes; the station is killed; at
#     the next start the pending list opens by itself and Enter reprints the box: the printer
#     holds that label, whole, once, and nothing stays pending;
#  2. the same, but Del cancels the box (with the supervisor's password): its reason row is
#     there and no label of it reached the printer.
#   pending_label_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
for v in $(compgen -e); do
    case $v in NORVA_*) unset "$v" ;; esac
done
source "$(dirname "$0")/../../scripts/lib/common.sh"
source "$(dirname "$0")/lib.sh"

work=$(mktemp -d /tmp/norva-pending-test.XXXXXX)
chmod 755 "$work"
var=$work/var
run_pid='' host_pid='' xvfb_pid='' failures=0

cleanup() {
    [ -z "$host_pid" ] || kill "$host_pid" 2>/dev/null || true
    if [ -n "$run_pid" ] && ! wait_for 30 eval '! alive $run_pid'; then
        kill "$run_pid" 2>/dev/null || true
    fi
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    norva_pg_stop "$var/pgdata" || true
    rm -rf "$work"
}
trap cleanup EXIT

# Keys reach the station as a real keyboard's do: through an X server of the test's own.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for 30 test -s "$work/display" || fatal "Xvfb did not start: $(cat "$work/xvfb.log")"
DISPLAY=:$(head -n 1 "$work/display")
export DISPLAY QT_QPA_PLATFORM=xcb
# A jammed printer must not hold the test up for long.
export NORVA_PRINT_DELIVERYTIMEOUTMS=1000

# Stands before the host: says which process the host is.
cat >"$work/launch.sh" <<'LAUNCH'
#!/usr/bin/env bash
echo $$ >"$NORVA_TEST_HOST.tmp"
mv "$NORVA_TEST_HOST.tmp" "$NORVA_TEST_HOST"
exec "$@"
LAUNCH
chmod +x "$work/launch.sh"

# start_station NAME PRINTER_MODE SCALE_SCRIPT: the run command in the background, up to its host.
start_station() {
    local name=$1
    # A port of its own: the run command's default may be taken by another test starting.
    NORVA_PGPORT=$(norva_free_port $((30000 + RANDOM % 20000))) \
        NORVA_TEST_HOST=$work/$name.host NORVA_HOST_LAUNCHER=$work/launch.sh NORVA_VAR_DIR=$var \
        NORVA_BUILD_DIR=$build NORVA_PRINTER_MODE=$2 NORVA_SCALE_SCRIPT=$3 \
        bash "$NORVA_ROOT/scripts/run.sh" --no-build >"$work/$name.out" 2>&1 &
    run_pid=$!
    wait_for 240 eval "[ -s $work/$name.host ] || ! alive $run_pid" ||
        fatal "$name: run did not reach the host"
    [ -s "$work/$name.host" ] || fatal "$name: run ended early: $(cat "$work/$name.out")"
    host_pid=$(cat "$work/$name.host")
    port=$(sed -n 's/.*database port \([0-9]*\).*/\1/p' "$var/run.info")
    password=$(sed -n 's/^OperatorPassword=//p' "$var/norva.ini")
}

# stop_station SIGNAL: ends the host so; the run must then stop what it started.
stop_station() {
    kill "-$1" "$host_pid"
    wait_for 60 eval '! alive $run_pid' || fatal "the run did not end after its host"
    wait "$run_pid" || true
    run_pid='' host_pid=''
}

sql() { norva_psql "$var/pgdata" "$port" norva -tAc "$1"; }

# focus_new WINDOW_TITLE KNOWN_WINDOWS...: waits for a shown window of that title that is
# none of those known, gives it the keyboard, and prints its id.
focus_new() {
    local title=$1 id end=$((SECONDS + 60))
    shift
    while :; do
        for id in $(xdotool search --onlyvisible --name "$title" 2>/dev/null || true); do
            if [[ " $* " != *" $id "* ]]; then
                xdotool windowfocus --sync "$id"
                echo "$id"
                return 0
            fi
        done
        [ $SECONDS -lt $end ] || return 1
        sleep 0.05
    done
}
key() { xdotool key --delay 50 "$@"; }
type_text() { xdotool type --delay 50 "$1"; }

# log_in: the operator's password in the login window (its id in $login).
log_in() {
    login=$(focus_new '^Login$') || fatal "no login window"
    type_text "$password"
    key Return
}

# A box weighed on the demo scale, whose label the jammed printer takes and never confirms:
# the list opens by itself once the delivery ends uncertain. The box's number in $box.
box_left_uncertain() {
    local name=$1
    start_station "$name" read-all-never-close zero:5,settle:12.5:100000
    log_in
    focus_new 'da Produ' "$login" >/dev/null || fatal "$name: the station did not open"
    key F1
    type_text 1001
    key Return
    # The station says the printer did not confirm the label, then lists the box.
    focus_new '^Mensagem$' >/dev/null || fatal "$name: the station said nothing of the label"
    key Return
    focus_new '^Etiquetas Pendentes$' >/dev/null || fatal "$name: the pending list did not open"
    [ "$(sql "SELECT count(*) FROM norva_pcp.etiqueta_pendente WHERE impressao_incerta = 1")" = 1 ] ||
        fatal "$name: not one box pending as maybe printed"
    box=$(sql "SELECT numero_caixa FROM norva_pcp.etiqueta_pendente")
    stop_station KILL
}
labels_of() { grep -l -F -- "$1" "$var"/labels/job-*.prn 2>/dev/null || true; }
nothing_pending() { [ "$(sql "SELECT count(*) FROM norva_pcp.etiqueta_pendente")" = 0 ]; }

# 1. Reprinted after a restart.
box_left_uncertain jammed
[ -z "$(labels_of "$box")" ] || fail "the jammed printer kept box $box's label"
start_station reprint normal zero:100000
log_in
label=$(sql "SELECT encode(etiqueta, 'hex') FROM norva_pcp.etiqueta_pendente")
focus_new '^Etiquetas Pendentes$' "$login" >/dev/null || fatal "the list did not open at start"
key Return
# The printer may hold the label already: the station asks first.
focus_new '^Mensagem$' >/dev/null || fatal "a reprint of a maybe printed box asked nothing"
key y
wait_for 30 nothing_pending || fail "box $box still pending after its reprint"
files=$(labels_of "$box")
[ "$(wc -w <<<"$files")" = 1 ] || fail "box $box's label at the printer $(wc -w <<<"$files") times"
# Whole: the very bytes the box's mark kept (each label there after its length), its number
# first.
whole=$(printf '%08x' "$(stat -c %s "${files:-/dev/null}")")$(od -An -v -tx1 "${files:-/dev/null}" | tr -d ' \n')
[ -z "$files" ] || { [[ $label == *"$whole"* ]] && grep -q "^CX $box " "$files"; } ||
    fail "the printer holds another label than box $box's: $(cat "$files")"
[ "$(sql "SELECT reimpressao FROM norva_pcp.lote_entrada WHERE numero_caixa = '$box'")" = 1 ] ||
    fail "box $box not in stock as reprinted"
stop_station TERM

# 2. Cancelled after a restart.
box_left_uncertain jammed-again
start_station cancel normal zero:100000
log_in
focus_new '^Etiquetas Pendentes$' "$login" >/dev/null || fatal "the list did not open at start"
key Delete
focus_new '^Mensagem$' >/dev/null || fatal "the cancellation asked nothing"
key y
# The box may carry its label: a supervisor's password (the demo operator is one).
focus_new '^Login$' "$login" >/dev/null || fatal "the cancellation asked for no password"
type_text "$password"
key Return
wait_for 30 nothing_pending || fail "box $box still pending after its cancellation"
[ "$(sql "SELECT count(*) FROM norva_pcp.lote_entrada WHERE numero_caixa = '$box'")" = 0 ] ||
    fail "cancelled box $box still in stock"
[ "$(sql "SELECT motivo FROM norva_pcp.lote_entrada_nao_impresso WHERE numero_caixa = '$box'")" = \
    "04-Falha na impressão" ] || fail "no reason row for box $box"
[ -z "$(labels_of "$box")" ] || fail "a label of cancelled box $box reached the printer"
stop_station TERM

[ $failures -eq 0 ] || exit 1
echo "pending labels by keyboard: all checks passed"
