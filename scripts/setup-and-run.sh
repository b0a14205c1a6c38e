#!/usr/bin/env bash
# Installs what is missing, builds, and starts the bundled example object.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
if [ -x build/bin/rovavudar ] && [ -d examples/hello ]; then
  if [ -n "${DISPLAY:-}" ]; then
    exec build/bin/vop run examples/hello
  else
    exec build/bin/vop run examples/hello --headless --timeout 5
  fi
fi
echo "Built build/bin/vop."
