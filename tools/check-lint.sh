#!/usr/bin/env bash
# Fast checks of the scripts, run before any build: every tracked shell script passes shellcheck
# (a warning is fixed, or disabled on its line with the reason), and the rig's python passes
# pyflakes. Usage: tools/check-lint.sh
set -euo pipefail
cd "$(dirname "$0")/.."

# Shell scripts are the tracked *.sh files and the extensionless ones that start with a shell's #!.
scripts=()
while IFS= read -r -d '' file; do
    case ${file##*/} in
        *.sh) scripts+=("$file") ;;
        *.*) ;;
        *) head -n 1 "$file" | grep -qE '^#!.*\b(ba|da)?sh\b' && scripts+=("$file") ;;
    esac
done < <(git ls-files -z -- tools .ci tests)
echo "=== shellcheck: ${#scripts[@]} scripts"
# -x: a sourced file (tools/key-scripts.sh) is checked with the script that sources it.
shellcheck -x "${scripts[@]}"

# Debian's pyflakes3 installs the module for Debian's own interpreter, which another python3
# earlier on PATH (a pyenv, a venv) would not see.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
pythons=()
while IFS= read -r -d '' file; do pythons+=("$file"); done < <(git ls-files -z -- 'tools/rig/*.py')
echo "=== pyflakes: ${#pythons[@]} files"
"$python" -m pyflakes "${pythons[@]}"
