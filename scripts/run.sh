#!/usr/bin/env bash
# Installs what is missing, builds, registers the preview control and starts the planner.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
dir="${BUILD_DIR:-build}"
"$dir/bin/regsvr" -s "$PWD/$dir/lib/libPreview.so"
export FONTCONFIG_FILE="$PWD/platform/resources/fonts.conf"
export QTWEBENGINE_DISABLE_SANDBOX=1
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display is set; starting the planner under xvfb-run (an invisible X server)."
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" "$dir/bin/kestranepro"
fi
exec "$dir/bin/kestranepro"
