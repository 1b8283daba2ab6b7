#!/usr/bin/env bash
# The page's saved games, share links and offline play in a real headless
# Chromium (store_test.mjs).
#
#   store_test.sh BUILD-WEB
set -u
web=$1
. "$(dirname "$0")/browser.sh"
exec node "$(dirname "$0")/store_test.mjs" "$web"
