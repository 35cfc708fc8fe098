# Shared by the run and test commands: packages, build, and private PostgreSQL clusters.
# Sourced, not run.

NORVA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

NORVA_PACKAGES=(
    cmake ninja-build g++ pkg-config ccache
    qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-multimedia-dev
    libpq-dev postgresql postgresql-client
    libcups2-dev cups cups-client cups-bsd
    libgtest-dev libgmock-dev libbenchmark-dev
    python3 socat
)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

norva_install_packages() {
    local missing=()
    for p in "${NORVA_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
}

# norva_build BUILD_DIR [cmake args...]
norva_build() {
    local dir=$1; shift
    cmake -S "$NORVA_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$(nproc)"
}

norva_pg_bindir() {
    local d
    d=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
    [ -n "$d" ] || { echo "PostgreSQL server binaries not found" >&2; return 1; }
    echo "$d"
}

# Runs a command as the cluster's owner: postgres refuses to run as root.
pg_as_owner() {
    if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

NORVA_PG_ADMIN=norva_admin

# norva_pg_start DATA_DIR PORT [SERVER OPTIONS]: creates the cluster when missing and
# starts it; its socket lives in DATA_DIR/socket. Local password logins use
# scram-sha-256, the administrator alone is trusted over the socket. Commits are not
# durable (fsync off) unless the options say otherwise ("-c fsync=on").
norva_pg_start() {
    local data=$1 port=$2 extra=${3:-} bin
    bin=$(norva_pg_bindir) || return 1
    mkdir -p "$data"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$data"
    chmod 700 "$data"
    if [ ! -f "$data/PG_VERSION" ]; then
        pg_as_owner "$bin/initdb" -N -D "$data" -U "$NORVA_PG_ADMIN" -E UTF8 --locale=C.UTF-8 \
            --auth-local=trust --auth-host=scram-sha-256 >"$data.initdb.log" 2>&1 \
            || { cat "$data.initdb.log" >&2; return 1; }
        cat >"$data/pg_hba.conf" <<HBA
local all $NORVA_PG_ADMIN trust
local all all scram-sha-256
host  all all 127.0.0.1/32 scram-sha-256
host  all all ::1/128 scram-sha-256
HBA
        [ "$(id -u)" -eq 0 ] && chown postgres: "$data/pg_hba.conf"
    fi
    pg_as_owner mkdir -p "$data/socket"
    pg_as_owner "$bin/pg_ctl" -D "$data" -l "$data/server.log" -w -t 60 \
        -o "-p $port -k $data/socket -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200 $extra" \
        start >/dev/null || { cat "$data/server.log" >&2; return 1; }
}

norva_pg_stop() {
    local data=$1 bin
    bin=$(norva_pg_bindir) || return 1
    [ -f "$data/postmaster.pid" ] && pg_as_owner "$bin/pg_ctl" -D "$data" -m fast -w stop >/dev/null
    return 0
}

# norva_psql DATA_DIR PORT DB [psql args...]
norva_psql() {
    local data=$1 port=$2 db=$3; shift 3
    psql -X -q -v ON_ERROR_STOP=1 -h "$data/socket" -p "$port" -U "$NORVA_PG_ADMIN" -d "$db" "$@"
}

# norva_load_schema DATA_DIR PORT DB OPERATOR_PASSWORD ROLE_PASSWORD [with-demo]
norva_load_schema() {
    local data=$1 port=$2 db=$3 op=$4 role=$5 demo=${6:-}
    local f
    for f in "$NORVA_ROOT"/db/schema/*.sql; do
        norva_psql "$data" "$port" "$db" -f "$f" >/dev/null || { echo "failed: $f" >&2; return 1; }
    done
    norva_psql "$data" "$port" "$db" -v operator_password="$op" -v role_password="$role" \
        -f "$NORVA_ROOT/db/demo/00_roles.sql" >/dev/null || return 1
    if [ -n "$demo" ]; then
        for f in "$NORVA_ROOT"/db/demo/[1-9]*.sql; do
            norva_psql "$data" "$port" "$db" -f "$f" >/dev/null || { echo "failed: $f" >&2; return 1; }
        done
    fi
}

norva_random_secret() {
    # 29 capital letters and digits, the shape of the host's role password.
    tr -dc 'A-Z0-9' </dev/urandom | head -c 29
}
