#!/usr/bin/env bash
# The layout checks of managercenter.h, compiled for a 32-bit target as C and as C++.
# Usage: header_layout_32.sh <c compiler> <c++ compiler> <directory of managercenter.h>
# Exits 77 (skipped) when the compilers cannot target i386.
set -uo pipefail
cc=$1 cxx=$2 dir=$3
flags=(-m32 -ffreestanding -fsyntax-only -I "$dir")
if ! echo 'int x;' | "$cc" "${flags[@]}" -x c - 2>/dev/null; then
  echo "no 32-bit target"
  exit 77
fi
echo '#include "managercenter.h"' | "$cc" "${flags[@]}" -std=c11 -x c - || exit 1
echo '#include "managercenter.h"' | "$cxx" "${flags[@]}" -std=c++17 -x c++ - || exit 1
