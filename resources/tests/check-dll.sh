#!/usr/bin/env bash
# The DLL a user copies must stand alone: exactly the two exports, imports
# only from Windows' own DLLs (no compiler runtime DLL), no thread library, and
# no debug information beyond the link to it.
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
# No thread library: the DLL locks with Win32 calls; these come only with the
# POSIX thread library's start-up.
thread_library=$(grep -oE '\b(GetThreadPriority|SetThreadPriority|SuspendThread|GetThreadContext)\b' <<<"$dump" | sort -u || true)
if [ -n "$thread_library" ]; then
  echo "FAIL: the DLL links a thread library (it imports $(tr '\n' ' ' <<<"$thread_library"))"
  exit 1
fi
# Shipped stripped, with a link to the debug information kept in the build folder.
sections=$(i686-w64-mingw32-objdump -h "$dll")
if grep -q ' \.debug_' <<<"$sections" || ! grep -q ' \.gnu_debuglink' <<<"$sections"; then
  echo "FAIL: the DLL is not stripped with a link to its debug information"
  exit 1
fi
echo "exports: $exports"
echo "imports: $(tr '\n' ' ' <<<"$imports")"
