#!/usr/bin/env bash
# Keeps one way of doing each shared job, by grep over src/: each rule names the pattern, the only
# files allowed to hold it and why. Prints every line that breaks a rule and fails when any does.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

failed=0

# check NAME PATTERN ALLOWED... : PATTERN (extended regex) may appear only in the ALLOWED files
# (paths, or shell patterns of paths).
check() {
  local name="$1" pattern="$2"
  shift 2
  local allowed=("$@") hits line file ok
  hits="$(grep -rnE --include='*.cpp' --include='*.hpp' "$pattern" src || true)"
  while IFS= read -r line; do
    [ -n "$line" ] || continue
    file="${line%%:*}"
    ok=0
    for allow in "${allowed[@]}"; do
      # An allowed entry is a path or a shell pattern ("src/core/http*.cpp").
      # shellcheck disable=SC2053
      if [[ "$file" == $allow ]]; then
        ok=1
      fi
    done
    if [ "$ok" = 0 ]; then
      echo "lint: $name: $line"
      failed=1
    fi
  done <<<"$hits"
}

# Files are written whole by one writer, and finished temporary files or folders are moved into
# place by one helper; both flush the folder so the rename survives a crash.
check "rename only in core's writer (use core::write_file_replace or core::move_into_place)" \
  '(^|[^_[:alnum:]])rename(at2?)?\(' \
  src/core/atomic_file.cpp

# Owned files go through the one writer; a stream hides short writes and skips the flush.
check "no std::ofstream (use core::write_file_replace)" \
  '(^|[^_[:alnum:]])(std::)?ofstream([^_[:alnum:]]|$)'

# Outside calls go through core's HTTP layer, which owns the clients, the time-outs, the test
# routing and the mapping of failures; addresses are parsed there too (core::http::parse_url).
check "libcurl only in the HTTP layer (use core::http)" \
  'curl_|curl/curl\.h' \
  'src/core/http*.cpp' src/core/download.cpp

# Client settings (time-outs, redirects, user agent) are core's profiles, so every client of one
# kind behaves alike and the user agent always carries the project's version.
check "client settings only in core's profiles (use core::http::profile_client)" \
  'ClientSettings|Client::create\(' \
  'src/core/http.hpp' 'src/core/http.cpp'

# One loopback server helper holds the HTTP server library; everything else sees its records.
check "the HTTP server library only in core's loopback helper (use core::LoopbackServer)" \
  'httplib' \
  src/core/loopback_server.cpp

# One base64 codec: the alphabet, OpenSSL's or GLib's coders, or a function whose name says
# base64, anywhere else is a second one.
check "base64 coded only in core (use core::base64_encode / base64_decode)" \
  'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz|EVP_(Encode|Decode)|BIO_f_base64|g_base64_|^[A-Za-z][^(]*base64[A-Za-z0-9_]*\(' \
  src/core/base64.cpp src/core/base64.hpp

exit "$failed"
