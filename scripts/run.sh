#!/usr/bin/env bash
# Sets everything up and starts the application; extra arguments go to it (a project file to open).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
exec "$here/build/src/app/quillmark" "$@"
