#!/usr/bin/env bash
# The shared library holds the handle-checked entry of every method of its list, whether
# or not an export calls it (they stay hidden: the export check sees to that).
# Usage: checked_entries_check.sh <libmanagercenter.so> <checked-entry count program>
set -euo pipefail
expected=$("$2")
actual=$(nm -C --defined-only "$1" | grep -E '^[0-9a-f]+ [tTwW] VQCheckedEntry<' | grep -v -e 'lambda' -e '\[clone' |
  grep -c '>::Call(' || true)
if [ "$expected" != "$actual" ]; then
  echo "the library holds $actual handle-checked entries; its list has $expected" >&2
  exit 1
fi
echo "$actual handle-checked entries, as listed"
