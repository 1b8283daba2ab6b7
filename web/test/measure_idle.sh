#!/usr/bin/env bash
# What the page costs while nobody plays, and how long its main thread is
# held while the computer thinks (idle_probe.mjs): figures only, it fails on
# nothing.
#
#   measure_idle.sh [BUILD-WEB [SECONDS]]
# (SECONDS when it is a number: tools/measure gives the native build there.)
web=$(readlink -f "${1:-$(dirname "$0")/../../build-web}")
seconds=10
case ${2:-} in
'' | *[!0-9]*) ;;
*) seconds=$2 ;;
esac
if [ ! -f "$web/kestrix.js" ]; then
    echo "no page in $web: build it first (./kestrix.sh web build)"
    exit 0
fi
bash "$(dirname "$0")/chromium.sh" "$web" "$(dirname "$0")/idle_probe.mjs" "$seconds"
[ $? = 77 ] && echo "no Chromium to measure the page in"
exit 0
