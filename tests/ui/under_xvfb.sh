#!/usr/bin/env bash
# Runs one test program on the xcb platform inside a private Xvfb.
set -euo pipefail
source "$(dirname "$0")/../e2e/xvfb_session.sh"
trap xvfb_stop EXIT
xvfb_start
status=0
QT_QPA_PLATFORM=xcb "$@" || status=$?
exit $status
