#!/usr/bin/env bash
# Runs the label station with its embedded defaults: installs what is missing, builds,
# starts a private PostgreSQL cluster in var/ (schema and demo data loaded the first time,
# schema brought up to date every time), the demo devices, and the host program.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"

norva_install_packages
norva_build "$NORVA_ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo

var=$NORVA_ROOT/var
port=${NORVA_PGPORT:-54329}
mkdir -p "$var"
settings=$var/norva.ini
if [ "$(id -u)" -eq 0 ] && ! runuser -u postgres -- test -x "$var"; then
    echo "The PostgreSQL server runs as 'postgres', which cannot reach $var." >&2
    echo "Clone the project where that user can read it (e.g. under /srv or /opt)." >&2
    exit 1
fi

first=
if [ ! -f "$settings" ]; then
    first=1
    umask 077
    cat >"$settings" <<INI
[Database]
RolePassword=$(norva_random_secret)

[Demo]
OperatorPassword=$(norva_random_secret | head -c 12)
INI
    umask 022
fi
setting() { sed -n "s/^$1=//p" "$settings" | head -n 1; }
role_password=$(setting RolePassword)
operator_password=$(setting OperatorPassword)

trap 'norva_pg_stop "$var/pgdata"' EXIT
norva_pg_start "$var/pgdata" "$port"
if ! norva_psql "$var/pgdata" "$port" postgres -tAc "SELECT 1 FROM pg_database WHERE datname='norva'" | grep -q 1; then
    norva_psql "$var/pgdata" "$port" postgres -c "CREATE DATABASE norva" >/dev/null
    first=1
fi
norva_load_schema "$var/pgdata" "$port" norva "$operator_password" "$role_password" ${first:+demo}

export NORVA_SETTINGS=$settings
export NORVA_HOST_CONNECTIONSTRING="host=$var/pgdata/socket port=$port dbname=norva user=OPERADOR password=$operator_password"
for extra in "$NORVA_ROOT"/scripts/devices/*.sh; do
    [ -e "$extra" ] && source "$extra"
done
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
    echo "No display: the station runs offscreen."
    export QT_QPA_PLATFORM=offscreen
fi
echo "Station database ready (operator OPERADOR; password in $settings, [Demo] OperatorPassword)."
"$NORVA_ROOT/build/bin/norva_host" "$@"
