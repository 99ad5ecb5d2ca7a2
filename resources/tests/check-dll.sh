#!/usr/bin/env bash
# The DLL a user copies must stand alone: exactly the two exports, imports
# only from Windows' own DLLs (no compiler runtime DLL), no thread library, no
# C runtime start-up, and no debug information beyond the link to it.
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
# No C runtime start-up (the loader calls DllMain itself): none of its imports
# and no TLS directory, whose callbacks would run at every thread's start.
startup=$(grep -oE '\b(_initterm|_amsg_exit|_lock|_unlock|_onexit|__dllonexit|atexit|VirtualProtect|VirtualQuery|TlsGetValue)\b' <<<"$dump" | sort -u || true)
if [ -n "$startup" ]; then
  echo "FAIL: the DLL links the C runtime's start-up (it imports $(tr '\n' ' ' <<<"$startup"))"
  exit 1
fi
if ! grep -qE 'Entry 9 0+ 0+ Thread Storage Directory' <<<"$dump"; then
  echo "FAIL: the DLL has a TLS directory"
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
echo "imported functions: $(sed -n '/The Import Tables/,/The Export Tables/p' <<<"$dump" | grep -cE '^\s+[0-9a-f]+\s+[0-9]+\s+[A-Za-z_]')"
