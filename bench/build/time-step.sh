#!/usr/bin/env bash
# Compiler and linker launcher of the build benchmark: runs one build step and appends its
# processor time (user + system, children included) and its output file to the log named by
# ZORVIK_STEP_LOG, one tab-separated line per step.
set -u
out="?"
prev=""
for arg in "$@"; do
  if [ "$prev" = "-o" ]; then out="$arg"; fi
  prev="$arg"
done
exec /usr/bin/time -a -o "${ZORVIK_STEP_LOG:?}" -f "%U	%S	%e	${out//%/%%}" "$@"
