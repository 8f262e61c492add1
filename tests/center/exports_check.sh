#!/usr/bin/env bash
# The shared library defines exactly the symbols that the export map lists.
# Usage: exports_check.sh <libmanagercenter.so> <exports.map>
set -euo pipefail
expected=$(sed -n 's/^[[:space:]]*\([A-Za-z_][A-Za-z0-9_]*\);.*$/\1/p' "$2" | sort)
actual=$(nm -D --defined-only "$1" | awk 'NF == 3 { print $3 }' | sort)
if [ "$expected" != "$actual" ]; then
  comm -23 <(echo "$expected") <(echo "$actual") | sed 's/^/missing: /' >&2
  comm -13 <(echo "$expected") <(echo "$actual") | sed 's/^/extra: /' >&2
  exit 1
fi
echo "$(echo "$actual" | wc -l) symbols, as listed"
