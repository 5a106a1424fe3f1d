#!/usr/bin/env bash
# Runs a command with an unlocked gnome-keyring serving the Secret Service on the current D-Bus
# session (start it under dbus-run-session), so secret-store tests use the real keyring.
set -euo pipefail
# The daemon creates and unlocks the `login` keyring only for a non-empty password (an empty one
# leaves no default collection, and storing then fails); this throw-away keyring lives in the
# test's own HOME, so a fixed password is fine.
eval "$(printf 'zorvik-test-keyring' | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
export GNOME_KEYRING_CONTROL
"$@"
