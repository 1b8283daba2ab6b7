#!/usr/bin/env bash
# Runs one of the page's scripts in a real headless Chromium, with what it
# needs: Debian's chromium, node, and puppeteer-core from npm into the build
# tree. Exits 77 (skipped) when one of them cannot be had.
#
#   chromium.sh BUILD-WEB SCRIPT [ARGS ...]   (node SCRIPT BUILD-WEB ARGS ...)
set -u
web=$1 script=$2
shift 2
chromium=${KESTRIX_CHROMIUM:-$(command -v chromium || true)}
if [ -z "$chromium" ] || [ ! -x "$chromium" ]; then
    echo "SKIP: no chromium to run the page in (Debian package chromium)"
    exit 77
fi
command -v node >/dev/null 2>&1 || { echo "SKIP: node is not installed"; exit 77; }
# One install at a time: the scripts using it may start together.
mkdir -p "$web/npm"
if ! (
    flock 9
    [ -f "$web/npm/node_modules/puppeteer-core/package.json" ] ||
        (cd "$web/npm" && npm install --no-audit --no-fund --silent puppeteer-core@22 >npm.log 2>&1)
) 9>"$web/npm/install.lock"; then
    echo "SKIP: puppeteer-core could not be installed from npm (see $web/npm/npm.log)"
    exit 77
fi
export KESTRIX_CHROMIUM=$chromium
exec node "$script" "$web" "$@"
