#!/usr/bin/env bash
# The page in a real headless Chromium (page_test.mjs), with what it needs:
# Debian's chromium, puppeteer-core from npm into the build tree, and the
# native headless screenshots to compare with.
#
#   page_test.sh BUILD-WEB NATIVE-BUILD SOURCE-DIR
set -u
web=$1 native=$2 src=$3
chromium=${KESTRIX_CHROMIUM:-$(command -v chromium || true)}
if [ -z "$chromium" ] || [ ! -x "$chromium" ]; then
    echo "SKIP: no chromium to run the page in (Debian package chromium)"
    exit 77
fi
command -v node >/dev/null 2>&1 || { echo "SKIP: node is not installed"; exit 77; }
if [ ! -f "$web/npm/node_modules/puppeteer-core/package.json" ]; then
    mkdir -p "$web/npm"
    if ! (cd "$web/npm" && npm install --no-audit --no-fund --silent puppeteer-core@22 >npm.log 2>&1); then
        echo "SKIP: puppeteer-core could not be installed from npm (see $web/npm/npm.log)"
        exit 77
    fi
fi
[ -x "$native/kestrix_tests" ] || { echo "FAIL: no native build at $native (./kestrix.sh build)"; exit 1; }
"$native/kestrix_tests" --gtest_filter=Start.ScreenshotsForReview >/dev/null ||
    { echo "FAIL: the native screenshots could not be made"; exit 1; }
export KESTRIX_CHROMIUM=$chromium
exec node "$src/web/test/page_test.mjs" "$web" "$native" "$src"
