#!/usr/bin/env bash
# The page in a real headless Chromium (page_test.mjs), with what it needs:
# Debian's chromium, puppeteer-core from npm into the build tree, and the
# native headless screenshots to compare with.
#
#   page_test.sh BUILD-WEB NATIVE-BUILD SOURCE-DIR
set -u
web=$1 native=$2 src=$3
. "$(dirname "$0")/browser.sh"
[ -x "$native/kestrix_tests" ] || { echo "FAIL: no native build at $native (./kestrix.sh build)"; exit 1; }
"$native/kestrix_tests" --gtest_filter=Start.ScreenshotsForReview >/dev/null ||
    { echo "FAIL: the native screenshots could not be made"; exit 1; }
exec node "$src/web/test/page_test.mjs" "$web" "$native" "$src"
