#!/usr/bin/env bash
# Runs the benchmarks in full: builds, then starts a throw-away PostgreSQL cluster with
# durable commits (fsync and synchronous_commit on, as a plant runs it), runs the label
# path, station confirmation, window-thread stalls, layout and query benchmarks against it,
# and runs the label path
# again on a cluster without durable commits.
#   scripts/bench.sh [labels]    (default 500)
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"

labels=${1:-500}
norva_install_packages
build=${NORVA_BUILD_DIR:-$NORVA_ROOT/build}
norva_configure "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)"

work=$(mktemp -d /tmp/norva-bench.XXXXXX)
chmod 755 "$work"
cleanup() {
    norva_pg_stop "$work/pg" || true
    rm -rf "$work"
}
trap cleanup EXIT

run_on() {
    local options=$1 port=$((20000 + RANDOM % 20000))
    norva_pg_start "$work/pg" "$port" "$options"
    export NORVA_TEST_PGHOST=$work/pg/socket NORVA_TEST_PGPORT=$port
    export NORVA_TEST_PGADMIN=$NORVA_PG_ADMIN NORVA_TEST_TEMPLATE=norva_template
    if ! norva_psql "$work/pg" "$port" postgres -tAc \
        "SELECT 1 FROM pg_database WHERE datname = 'norva_template'" | grep -q 1; then
        norva_psql "$work/pg" "$port" postgres -c "CREATE DATABASE norva_template" >/dev/null
        norva_load_schema "$work/pg" "$port" norva_template "$NORVA_TEST_OPERATOR_PASSWORD" \
            "$NORVA_DATABASE_ROLEPASSWORD"
    fi
    echo "== label path, server options: $options"
    "$build/bench/labeljob/bench_label_path" "$labels"
    if [ "${2:-}" = all ]; then
        echo "== station confirmation, demo plant (200 weighings)"
        QT_QPA_PLATFORM=offscreen "$build/bench/station/bench_confirmacao" 200
        echo "== window thread during the demo cycle (login, F1, 50 confirmations, scale switch, reprint)"
        QT_QPA_PLATFORM=offscreen "$build/bench/station/bench_janela_livre" 50
        echo "== layout engine"
        QT_QPA_PLATFORM=offscreen "$build/bench/labeljob/bench_layout" --benchmark_min_time=1
        echo "== database layer"
        QT_QPA_PLATFORM=offscreen "$build/bench/db/bench_query"
    fi
    norva_pg_stop "$work/pg"
}

NORVA_TEST_OPERATOR_PASSWORD=$(norva_operator_password)
NORVA_DATABASE_ROLEPASSWORD=$(norva_role_password)
export NORVA_TEST_OPERATOR_PASSWORD NORVA_DATABASE_ROLEPASSWORD
export NORVA_SETTINGS=$work/norva.ini
# Unix socket only: no TCP port to collide with other servers of the machine.
run_on "-c listen_addresses='' -c fsync=on -c synchronous_commit=on" all
run_on "-c listen_addresses='' -c fsync=off -c synchronous_commit=off"
