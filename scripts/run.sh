#!/usr/bin/env bash
# Runs the label station with its embedded defaults: installs what is missing, builds what it
# runs, starts a private PostgreSQL cluster (the reference schema and demo data loaded when
# the database does not hold the current ones), the demo devices, and the host program.
#   scripts/run.sh [--no-build] [host arguments...]
#   --no-build           start what the build folder already holds
#   NORVA_BUILD_DIR      build folder (default build/)
#   NORVA_VAR_DIR        the station's files: cluster, settings, labels (default var/)
#   NORVA_PGPORT         database port (default 54329, or a free one when that is taken)
#   NORVA_HOST_LAUNCHER  command put before the host program (e.g. "gdb --args")
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"

build=1
if [ "${1:-}" = --no-build ]; then
    build=
    shift
fi
build_dir=${NORVA_BUILD_DIR:-$NORVA_ROOT/build}
mkdir -p "${NORVA_VAR_DIR:-$NORVA_ROOT/var}"
var=$(cd "${NORVA_VAR_DIR:-$NORVA_ROOT/var}" && pwd)

# One station per folder. The lock stays with this script and the host, not with the
# servers it starts, so a run killed outright leaves no lock behind.
exec {lock}>>"$var/run.lock"
if ! flock -n "$lock"; then
    echo "The station is already running in $var ($(cat "$var/run.info" 2>/dev/null ||
        echo starting)); nothing was started." >&2
    exit 1
fi
echo "pid $$" >"$var/run.info"

if [ "$(id -u)" -eq 0 ] && ! runuser -u postgres -- test -x "$var"; then
    echo "The PostgreSQL server runs as 'postgres', which cannot reach $var." >&2
    echo "Clone the project where that user can read it (e.g. under /srv or /opt)." >&2
    exit 1
fi

norva_install_packages
if [ -n "$build" ]; then
    [ -f "$build_dir/build.ninja" ] || norva_configure "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build "$build_dir" -j "$(nproc)" \
        --target norva_host norva_etiquetas norva_scale_simulator norva-printer-emulator
fi
# Read by the device scripts.
NORVA_BIN=$build_dir/bin
NORVA_VAR=$var

settings=$var/norva.ini
if [ ! -f "$settings" ]; then
    role_password=$(norva_role_password)
    operator_password=$(norva_operator_password)
    (
        umask 077
        cat >"$settings.new" <<INI
[Database]
RolePassword=$role_password

[Demo]
OperatorPassword=$operator_password
INI
    )
    mv "$settings.new" "$settings"
fi
setting() { sed -n "/^$1=/{s///p;q}" "$settings"; }
role_password=$(setting RolePassword)
operator_password=$(setting OperatorPassword)
if [ -z "$role_password" ] || [ -z "$operator_password" ]; then
    echo "$settings needs [Database] RolePassword and [Demo] OperatorPassword." >&2
    exit 1
fi

# A server left by a run that was killed is this folder's: the lock says no run uses it.
norva_pg_stop "$var/pgdata"
port=${NORVA_PGPORT:-$(norva_free_port 54329)}
echo "pid $$, database port $port" >"$var/run.info"
trap 'norva_pg_stop "$var/pgdata"; rm -f "$var/run.info"' EXIT
norva_pg_start "$var/pgdata" "$port" {lock}>&-

# The settings file is part of the stamp: a password changed there reaches the roles.
stamp=$(norva_schema_stamp "$(stat -c %.9Y "$settings")")
loaded=$(norva_psql "$var/pgdata" "$port" postgres -tA <<<"SELECT 'stamp:' ||
    coalesce(shobj_description(oid, 'pg_database'), '') FROM pg_database WHERE datname = 'norva'")
if [ "$loaded" != "stamp:$stamp" ]; then
    [ -n "$loaded" ] || norva_psql "$var/pgdata" "$port" postgres -c "CREATE DATABASE norva" >/dev/null
    echo "Loading the reference schema and demo data into the station's database."
    norva_load_schema "$var/pgdata" "$port" norva "$operator_password" "$role_password" demo "$stamp"
fi

# The host finds its password in a file only its user can read, not in its environment.
passfile=$var/pgpass
(umask 077 && printf '*:*:norva:OPERADOR:%s\n' "$(sed 's/[\\:]/\\&/g' <<<"$operator_password")" >"$passfile")
chmod 600 "$passfile"
conn_value() {
    local v=${1//\\/\\\\}
    printf "'%s'" "${v//\'/\\\'}"
}
export NORVA_SETTINGS=$settings
export NORVA_HOST_CONNECTIONSTRING="host=$(conn_value "$var/pgdata/socket") port=$port dbname=norva \
user=OPERADOR passfile=$(conn_value "$passfile")"

# The demo plant's terminal weighs on a Toledo scale; the station knows itself by ClientName.
# Boxes of product 1001 (within its weight limits) settle for 3 s, each after a return to
# zero, over and over: every settle is a new weighing the station can confirm.
export ClientName=${ClientName:-ESTACAO01}
export NORVA_SCALE_FORMAT=${NORVA_SCALE_FORMAT:-toledo}
export NORVA_SCALE_SCRIPT=${NORVA_SCALE_SCRIPT:-zero:20,oscillate:12.5:0.3:6,settle:12.5:30,zero:20,oscillate:11.75:0.2:6,settle:11.75:30}
for extra in "$NORVA_ROOT"/scripts/devices/*.sh; do
    [ -e "$extra" ] && source "$extra" {lock}>&-
done
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
    echo "No display: the station runs offscreen."
    export QT_QPA_PLATFORM=offscreen
fi
echo "Station database ready (operator OPERADOR; password in $settings, [Demo] OperatorPassword)."
# shellcheck disable=SC2086 # the launcher is a command with its arguments
${NORVA_HOST_LAUNCHER:-} "$NORVA_BIN/norva_host" "$@"
