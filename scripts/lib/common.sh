# Shared by the run and test commands: packages, build, and private PostgreSQL clusters.
# Sourced, not run.

NORVA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

NORVA_PACKAGES=(
    cmake ninja-build g++ pkg-config ccache
    qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-multimedia-dev
    libpq-dev postgresql postgresql-client
    libcups2-dev cups cups-client cups-bsd
    libgtest-dev libgmock-dev libbenchmark-dev
    libzint-dev libzxing-dev
    python3 socat
)
# The test command's own: the scripts' tests list the programs they start and drive the
# station by keyboard on a display of their own.
NORVA_TEST_PACKAGES=(strace xvfb xdotool)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# norva_install_packages [extra packages...]: one dpkg-query for the whole list.
norva_install_packages() {
    local wanted=("${NORVA_PACKAGES[@]}" "$@") missing=() installed
    installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${wanted[@]}" 2>/dev/null |
        sed -n 's/ install ok installed$//p' || true)
    for p in "${wanted[@]}"; do
        grep -qxF "$p" <<<"$installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
}

# norva_configure BUILD_DIR [cmake args...]
norva_configure() {
    local dir=$1; shift
    cmake -S "$NORVA_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
}

# norva_free_port [PREFERRED]: PREFERRED when nothing listens there, else any free port.
norva_free_port() {
    python3 - "${1:-0}" <<'PY'
import socket, sys
for port in (int(sys.argv[1]), 0):
    s = socket.socket()
    try:
        s.bind(("127.0.0.1", port))
    except OSError:
        continue
    print(s.getsockname()[1])
    break
PY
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
    [ -f "$data/postmaster.pid" ] || return 0
    pg_as_owner "$bin/pg_ctl" -D "$data" status >/dev/null || return 0
    pg_as_owner "$bin/pg_ctl" -D "$data" -m fast -w stop >/dev/null
}

# norva_psql DATA_DIR PORT DB [psql args...]
norva_psql() {
    local data=$1 port=$2 db=$3; shift 3
    psql -X -q -v ON_ERROR_STOP=1 -h "$data/socket" -p "$port" -U "$NORVA_PG_ADMIN" -d "$db" "$@"
}

# norva_schema_stamp [EXTRA]: names what a load puts in a database (the SQL files and EXTRA).
norva_schema_stamp() {
    (
        cd "$NORVA_ROOT/db"
        for f in schema/*.sql demo/*.sql; do
            printf '%s\0' "$f"
            cat "$f"
        done
        printf '%s' "${1:-}"
    ) | sha256sum | cut -d' ' -f1
}

# norva_load_schema DATA_DIR PORT DB OPERATOR_PASSWORD ROLE_PASSWORD [demo] [STAMP]
# One psql for all files, NOTICEs kept out. Secrets reach psql through its environment, never
# its command line; the operator's and the role password go as SCRAM verifiers, so the
# server never sees them in the clear. STAMP goes in the database's comment, last.
norva_load_schema() {
    local data=$1 port=$2 db=$3 op=$4 role=$5 demo=${6:-} stamp=${7:-} verifier role_verifier f
    local args=()
    for f in "$NORVA_ROOT"/db/schema/*.sql; do args+=(-f "$f"); done
    args+=(-c '\getenv operator_password NORVA_LOAD_OPERATOR_PASSWORD'
           -c '\getenv role_password NORVA_LOAD_ROLE_PASSWORD'
           -f "$NORVA_ROOT/db/demo/00_roles.sql")
    if [ -n "$demo" ]; then
        for f in "$NORVA_ROOT"/db/demo/[1-9]*.sql; do args+=(-f "$f"); done
    fi
    [ -n "$stamp" ] && args+=(-v "stamp=$stamp" -f -)
    verifier=$(NORVA_SECRET=$op norva_scram_verifier) || return 1
    role_verifier=$(NORVA_SECRET=$role norva_scram_verifier) || return 1
    NORVA_LOAD_OPERATOR_PASSWORD=$verifier NORVA_LOAD_ROLE_PASSWORD=$role_verifier \
        PGOPTIONS="-c client_min_messages=warning" \
        norva_psql "$data" "$port" "$db" "${args[@]}" >/dev/null \
        <<<"SELECT format('COMMENT ON DATABASE %I IS %L', current_database(), :'stamp') \\gexec"
}

# norva_random_secret LENGTH ALPHABET: printed, never passed to another program.
norva_random_secret() {
    python3 -c 'import secrets, sys; print("".join(secrets.choice(sys.argv[2]) for _ in range(int(sys.argv[1]))))' "$1" "$2"
}

# The role password keeps the host's shape (capitals and digits). Operator passwords are
# lower case: the login lowers what the operator types.
norva_role_password() { norva_random_secret 29 ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789; }
norva_operator_password() { norva_random_secret 12 abcdefghijklmnopqrstuvwxyz0123456789; }

# norva_scram_verifier: the SCRAM-SHA-256 verifier PostgreSQL stores for the password in
# NORVA_SECRET (environment), with a fresh salt.
norva_scram_verifier() {
    python3 - <<'PY'
import base64, hashlib, hmac, os, sys
password = os.environ["NORVA_SECRET"]
if not password.isascii() or not password.isprintable():
    sys.exit("passwords must be printable ASCII")
salt, iterations = os.urandom(16), 4096
salted = hashlib.pbkdf2_hmac("sha256", password.encode(), salt, iterations)
key = lambda name: hmac.new(salted, name, "sha256").digest()
b64 = lambda b: base64.b64encode(b).decode()
stored, server = hashlib.sha256(key(b"Client Key")).digest(), key(b"Server Key")
print(f"SCRAM-SHA-256${iterations}:{b64(salt)}${b64(stored)}:{b64(server)}")
PY
}
