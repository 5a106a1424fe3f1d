#!/usr/bin/env bash
# Compiles each given C++ file alone (-fsyntax-only), so that an include it lacks cannot hide
# behind the files before it in its unity group. Paths are relative to the repository's root;
# nothing given, nothing to do. Runs the compiles in parallel, prints each failure with the
# compiler's errors (its whole output with -v), and exits 1 when any file does not compile alone.
#
#   bash scripts/check-includes.sh [-v] src/core/jobs.cpp tests/core/jobs_test.cpp
#
# The flags come from the build's compile_commands.json (ZORVIK_BUILD_DIR, else build/; configure
# it first). A unity build lists its unity files there, not the sources: a source takes the
# command of the unity file that includes it, which carries its target's flags (a source with
# flags of its own is compiled alone and listed under its own name). A source the build does not
# know yet (added since the last configure) takes the flags of one beside it. A header (.hpp) is
# checked the same way, as the only include of an empty source. A file that compiled is not
# compiled again while its flags, its bytes and those of the project headers it reads stay the
# same (the record is kept in <build>/check-includes/).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
verbose=0
if [ "${1:-}" = -v ]; then
  verbose=1
  shift
fi
[ "$#" -gt 0 ] || exit 0

build="$(realpath -m "${ZORVIK_BUILD_DIR:-$root/build}")"
database="$build/compile_commands.json"
if [ ! -f "$database" ]; then
  echo "check-includes: $database is missing: configure the build first (cmake -S . -B build)"
  exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM
passed="$build/check-includes"
mkdir -p "$passed"

# The database as tab-separated lines: directory, file, command (JSON escapes undone; CMake
# writes one key per line).
sed -n 's/^  "\(directory\|command\|file\)": "\(.*\)",\{0,1\}$/\1\t\2/p' "$database" |
  sed 's/\\\(.\)/\1/g' |
  awk -F'\t' '
    $1 == "directory" { directory = $2 }
    $1 == "command" { command = $2 }
    $1 == "file" { print directory "\t" $2 "\t" command }' >"$work/entries"
cut -f2 "$work/entries" | grep '/Unity/' >"$work/unity-files" || true

# The entry that compiles `path` (absolute), or one of a source in its folder.
entry_for() {
  local path="$1" unity line
  line="$(awk -F'\t' -v f="$path" '$2 == f { print; exit }' "$work/entries")"
  if [ -z "$line" ] && [ -s "$work/unity-files" ]; then
    unity="$(xargs grep -lF "#include \"$path\"" <"$work/unity-files" 2>/dev/null | head -n1 || true)"
    if [ -z "$unity" ]; then
      unity="$(xargs grep -lE "#include \"$(dirname "$path")/[^/]+\.cpp\"" <"$work/unity-files" \
        2>/dev/null | head -n1 || true)"
    fi
    [ -n "$unity" ] && line="$(awk -F'\t' -v f="$unity" '$2 == f { print; exit }' "$work/entries")"
  fi
  if [ -z "$line" ]; then
    line="$(awk -F'\t' -v d="$(dirname "$path")/" 'index($2, d) == 1 { print; exit }' "$work/entries")"
  fi
  printf '%s' "$line"
}

# The digest of a compile's flags and of the bytes of the files it read (one path a line).
digest() {
  local flags="$1" files="$2"
  {
    printf '%s\n' "$flags"
    while IFS= read -r file; do
      cat "$file" 2>/dev/null || echo "missing $file"
    done <<<"$files"
  } | sha256sum | cut -d' ' -f1
}

# check INDEX PATH: compiles PATH alone; its output goes to INDEX.log, and INDEX.failed marks it.
check() {
  local index="$1" given="$2" path line directory command args=() kept=() skip=0 arg record
  local flags files
  path="$given"
  [[ "$path" == /* ]] || path="$root/$given"
  if [ ! -f "$path" ]; then
    echo "no such file" >"$work/$index.log"
    touch "$work/$index.failed"
    return
  fi
  line="$(entry_for "$path")"
  if [ -z "$line" ]; then
    echo "the build has no command for it or any file beside it: configure the build first" \
      >"$work/$index.log"
    touch "$work/$index.failed"
    return
  fi
  directory="${line%%$'\t'*}"
  command="${line##*$'\t'}"
  eval "args=($command)"
  # Everything but the output, the dependency file and the file compiled.
  for arg in "${args[@]}"; do
    if [ "$skip" = 1 ]; then
      skip=0
      continue
    fi
    case "$arg" in
      -o | -c | -MT | -MF | -MQ) skip=1 ;;
      -MD | -MMD) ;;
      *) kept+=("$arg") ;;
    esac
  done
  flags="${kept[*]}"
  record="$passed/$(printf '%s' "$path" | sha256sum | cut -d' ' -f1)"
  if [ -f "$record" ]; then
    files="$(tail -n +2 "$record")"
    if [ "$(head -n 1 "$record")" = "$(digest "$flags" "$files")" ]; then
      return
    fi
  fi
  if [[ "$path" == *.cpp ]]; then
    (cd "$directory" &&
      "${kept[@]}" -fsyntax-only -MMD -MF "$work/$index.d" "$path") >"$work/$index.log" 2>&1 ||
      touch "$work/$index.failed"
  else
    (cd "$directory" && printf '#include "%s"\n' "$path" |
      "${kept[@]}" -fsyntax-only -MMD -MF "$work/$index.d" -x c++ -) >"$work/$index.log" 2>&1 ||
      touch "$work/$index.failed"
  fi
  if [ ! -f "$work/$index.failed" ] && [ -f "$work/$index.d" ]; then
    # The dependency list: "target: file file \" lines; the header's own check lists "-" first.
    files="$( (printf '%s\n' "$path"
      sed 's/\\$//' "$work/$index.d" | tr ' ' '\n' | tail -n +2 | grep -v '^-\{0,1\}$' || true) |
      (cd "$directory" && xargs -r realpath -m) | sort -u)"
    { digest "$flags" "$files"; printf '%s\n' "$files"; } >"$record"
  fi
}

jobs="$(nproc 2>/dev/null || echo 2)"
index=0
for given in "$@"; do
  index=$((index + 1))
  check "$index" "$given" &
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n || true
  done
done
wait

failed=0
index=0
for given in "$@"; do
  index=$((index + 1))
  if [ -f "$work/$index.failed" ]; then
    echo "check-includes: $given does not compile alone:"
    if [ "$verbose" = 1 ] || ! grep -qE '(fatal )?error:' "$work/$index.log"; then
      cat "$work/$index.log"
    else
      grep -E '(fatal )?error:' "$work/$index.log" | head -n 10
    fi
    failed=1
  fi
done
exit "$failed"
