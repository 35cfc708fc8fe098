#!/usr/bin/env bash
# Formats the project's C++ sources (the files git tracks) with the repository's .clang-format.
#   scripts/format.sh           rewrites them in place
#   scripts/format.sh --check   changes nothing; names the files that differ and fails
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"

mode=(-i)
case ${1:-} in
    --check) mode=(--dry-run --Werror) ;;
    '') ;;
    *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac

norva_install_packages "${NORVA_FORMAT_PACKAGES[@]}"
cd "$NORVA_ROOT"
git ls-files -z -- '*.cpp' '*.h' | xargs -0 -r clang-format --style=file "${mode[@]}" ||
    { echo "Unformatted sources: bash scripts/format.sh formats them." >&2; exit 1; }
