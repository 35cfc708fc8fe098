#!/usr/bin/env bash
# Runs the whole test suite: installs what is missing, builds, starts a throw-away
# PostgreSQL cluster (and the other services the tests talk to), runs ctest, tears down.
# Then does the same under AddressSanitizer and UndefinedBehaviorSanitizer, warnings as errors.
#   scripts/test.sh            normal and sanitizer builds
#   scripts/test.sh --quick    normal build only
#   scripts/test.sh --tsan     the label-job tests under ThreadSanitizer only (.ci/run runs it last)
#   extra arguments after -- go to ctest (e.g. -- -R Query)
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"

quick=
tsan=
ctest_args=()
while [ $# -gt 0 ]; do
    case $1 in
        --quick) quick=1 ;;
        --tsan) tsan=1 ;;
        --) shift; ctest_args=("$@"); break ;;
        *) echo "usage: $0 [--quick|--tsan] [-- ctest args]" >&2; exit 2 ;;
    esac
    shift
done

norva_install_packages "${NORVA_TEST_PACKAGES[@]}"

work=$(mktemp -d /tmp/norva-test.XXXXXX)
chmod 755 "$work"
port=$((20000 + RANDOM % 20000))
cleanup() {
    norva_pg_stop "$work/pg" || true
    [ -n "${NORVA_KEEP_TEST_DIR:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

norva_pg_start "$work/pg" "$port"
NORVA_TEST_OPERATOR_PASSWORD=$(norva_operator_password)
NORVA_DATABASE_ROLEPASSWORD=$(norva_role_password)
export NORVA_TEST_OPERATOR_PASSWORD NORVA_DATABASE_ROLEPASSWORD
norva_psql "$work/pg" "$port" postgres -c "CREATE DATABASE norva_template" >/dev/null
norva_load_schema "$work/pg" "$port" norva_template "$NORVA_TEST_OPERATOR_PASSWORD" \
    "$NORVA_DATABASE_ROLEPASSWORD"
export NORVA_TEST_PGHOST=$work/pg/socket
export NORVA_TEST_PGPORT=$port
export NORVA_TEST_PGADMIN=$NORVA_PG_ADMIN
export NORVA_TEST_TEMPLATE=norva_template
export NORVA_SETTINGS=$work/norva.ini
export QT_QPA_PLATFORM=offscreen

for extra in "$NORVA_ROOT"/scripts/services/*.sh; do
    [ -e "$extra" ] && source "$extra"
done

status=0
run_suite() {
    local dir=$1; shift
    norva_configure "$dir" "$@"
    cmake --build "$dir" -j "$(nproc)"
    ( cd "$dir" && ctest --output-on-failure -j "$(nproc)" --timeout 600 "${ctest_args[@]}" ) || status=1
}

if [ -n "$tsan" ]; then
    export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$NORVA_ROOT/scripts/tsan.supp"
    [ ${#ctest_args[@]} -gt 0 ] || ctest_args=(-R "LabelJobTest|FalhaTest|JobPrintTest|CancelaImpressaoTest|BoxNumberTest")
    dir=${NORVA_BUILD_DIR:-$NORVA_ROOT/build}-tsan
    cmake -S "$NORVA_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNORVA_TSAN=ON \
        -DNORVA_BUILD_BENCH=OFF >/dev/null
    cmake --build "$dir" -j "$(nproc)" --target labeljob_job_tests
    ( cd "$dir" && ctest --output-on-failure -j "$(nproc)" --timeout 600 "${ctest_args[@]}" ) || status=1
    exit $status
fi
run_suite "${NORVA_BUILD_DIR:-$NORVA_ROOT/build}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ -z "$quick" ]; then
    export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    run_suite "${NORVA_BUILD_DIR:-$NORVA_ROOT/build}-asan" -DCMAKE_BUILD_TYPE=Debug -DNORVA_SANITIZE=ON -DNORVA_BUILD_BENCH=OFF \
        -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
fi
exit $status
