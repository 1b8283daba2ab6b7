#!/usr/bin/env bash
# What the page costs while nobody plays, and how long its main thread is
# held while the computer thinks (idle_probe.mjs): figures only, it fails on
# nothing.
#
#   measure_idle.sh [BUILD-WEB [SECONDS]]
web=$(readlink -f "${1:-$(dirname "$0")/../../build-web}")
if [ ! -f "$web/kestrix.js" ]; then
    echo "no page in $web: build it first (./kestrix.sh web build)"
    exit 0
fi
( . "$(dirname "$0")/browser.sh" ) >/dev/null || { echo "no Chromium to measure the page in"; exit 0; }
. "$(dirname "$0")/browser.sh"
node "$(dirname "$0")/idle_probe.mjs" "$web" "${2:-10}" || true
exit 0
