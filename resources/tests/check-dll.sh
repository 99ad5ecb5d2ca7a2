#!/usr/bin/env bash
# The DLL a user copies must stand alone: exactly the two exports, and imports
# only from Windows' own DLLs (no compiler runtime DLL).
set -euo pipefail
dll=$1
dump=$(i686-w64-mingw32-objdump -p "$dll")

exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" | grep -oE '^\s+\[ *[0-9]+\] +[A-Za-z_][A-Za-z0-9_]*$' | awk '{print $NF}' | sort | tr '\n' ' ')
if [ "$exports" != "CreateMachine GetInfo " ]; then
  echo "FAIL: exports are '$exports', expected 'CreateMachine GetInfo'"
  exit 1
fi

imports=$(grep -oE 'DLL Name: .*' <<<"$dump" | cut -d' ' -f3 | tr 'a-z' 'A-Z' | sort -u)
allowed='^(KERNEL32|USER32|GDI32|OPENGL32|GLU32|MSVCRT|ADVAPI32)\.DLL$'
bad=$(grep -vE "$allowed" <<<"$imports" || true)
if [ -n "$bad" ]; then
  echo "FAIL: the DLL imports from non-system DLLs: $bad"
  exit 1
fi
echo "exports: $exports"
echo "imports: $(tr '\n' ' ' <<<"$imports")"
