#!/usr/bin/env bash
# The page in a real headless Chromium (page_test.mjs), against the native
# headless screenshots.
#
#   page_test.sh BUILD-WEB NATIVE-BUILD SOURCE-DIR
set -u
web=$1 native=$2 src=$3
here=$(dirname "$0")
[ -x "$native/kestrix_tests" ] || { echo "FAIL: no native build at $native (./kestrix.sh build)"; exit 1; }
"$native/kestrix_tests" --gtest_filter=Start.ScreenshotsForReview >/dev/null ||
    { echo "FAIL: the native screenshots could not be made"; exit 1; }
exec bash "$here/chromium.sh" "$web" "$src/web/test/page_test.mjs" "$native" "$src"
