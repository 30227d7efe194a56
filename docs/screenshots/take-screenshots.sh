#!/usr/bin/env bash
# Takes the README's pictures of the program from the real desktop window: every window of the
# program in portrait and in landscape, the main window in a theme, and the whole phone window.
# Usage: docs/screenshots/take-screenshots.sh [PROGRAM [OUTPUT-FOLDER]]
# Runs offscreen unless QT_QPA_PLATFORM is set; the device is a fresh temporary folder.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
program="${1:-$here/../../build/default/app/kestrelcallerbox}"
out="$(mkdir -p "${2:-$here}" && cd "${2:-$here}" && pwd)"
device="$(mktemp -d)"
trap 'rm -rf "$device"' EXIT

script="$device/screenshots.script"
# One window in both orientations: portrait first, then turned and back.
shoot() {
  printf 'screenshot screen %s/%s.png\nrotate\nscreenshot screen %s/%s-landscape.png\nrotate\n' "$out" "$1" "$out" "$1"
}
{
  echo "tray 5000"
  echo "type 1012 0438251234"
  echo "tap 1013"
  shoot main
  echo "screenshot $out/desktop-window.png"
  echo "ring 0838225678 Trần Thị Bích Ngọc"
  echo "answer"
  echo "key RETURN"
  shoot popup
  echo "key RETURN"
  echo "hangup"
  echo "tap 1055"
  shoot call-history
  echo "tap 2"
  echo "menu 103"
  shoot about
  echo "ok"
  echo "menu 32775"
  shoot options
  echo "tap 1039"
  shoot folder-picker
  echo "tap 2"
  echo "tap 2"
  echo "menu 32778"
  echo "select 1056 0"
  echo "type 1059 Nguyễn"
  shoot extended-search
  echo "tap 1"
  shoot search-results
  echo "tap 2"
  echo "tap 2"
  echo "menu 32780"
  echo "select 1056 0"
  shoot area-codes
  echo "tap 2"
  echo "menu 32782"
  echo "select 1056 0"
  shoot private-subscribers
  echo "tap 2"
  # A theme chosen in the options.
  echo "menu 32775"
  echo "select 1019 6"
  echo "tap 1"
  echo "screenshot screen $out/main-themed.png"
  echo "tap 2"
} > "$script"

# The window's own settings (its scale) stay with the temporary device, not the desktop's; the
# ring the pictures need reaches no session bus, so the desktop shows no notification for it.
DBUS_SESSION_BUS_ADDRESS="unix:path=$device/no-bus" XDG_CONFIG_HOME="$device/config" QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$program" --device "$device/root" --view qt --script "$script" \
  >"$device/out" 2>"$device/err" || true
if grep -q '^script: ' "$device/err"; then
  grep '^script: ' "$device/err" >&2
  exit 1
fi
echo "screenshots in $out"
