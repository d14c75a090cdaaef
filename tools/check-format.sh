#!/usr/bin/env bash
# Fails on any C++ line that differs from the repository's .clang-format (clang-format 14, as
# Debian 12 has it). The generated sources under gui/engine/data/ are left as their generators
# write them: a test compares them with a fresh generation byte for byte.
# Usage: tools/check-format.sh
set -euo pipefail
cd "$(dirname "$0")/.."

version=$(clang-format --version)
case $version in
    *"version 14."*) ;;
    *) echo "check-format: clang-format 14 is needed, found: $version" >&2; exit 1 ;;
esac
files=()
while IFS= read -r -d '' file; do
    case $file in
        gui/engine/data/*) ;;
        *) files+=("$file") ;;
    esac
done < <(git ls-files -z -- '*.cpp' '*.h')
echo "=== clang-format: ${#files[@]} files"
clang-format --dry-run --Werror "${files[@]}"
