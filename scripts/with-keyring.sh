#!/usr/bin/env bash
# Runs a command with an unlocked gnome-keyring serving the Secret Service on the current D-Bus
# session (start it under dbus-run-session), so secret-store tests use the real keyring.
set -euo pipefail
eval "$(printf '' | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
export GNOME_KEYRING_CONTROL
"$@"
