#!/usr/bin/env bash
# The web bench beside the native one: the same lines (move, value, maxply,
# nodes, refusals) on the built-in suite and on files. The node rates side
# by side are a measurement (./kestrix.sh measure), not a test: a busy
# machine slows either.
#
#   bench_test.sh BUILD-WEB NATIVE-KESTRIX SOURCE-DIR
set -u
web=$1 native=$2 src=$3
command -v node >/dev/null 2>&1 || { echo "SKIP: node is not installed"; exit 77; }
[ -x "$native" ] || { echo "FAIL: no native build at $native (./kestrix.sh build)"; exit 1; }
status=0
# The time columns are the only ones that may differ.
strip() { sed -E 's/ ms [0-9.]+//; s/ nps [0-9]+//'; }
same() {
    local what=$1
    shift
    local a b
    weblines=$(node "$web/kestrix-bench.js" "$@" 2>&1)
    nativelines=$("$native" --bench "$@" 2>&1)
    a=$(printf '%s\n' "$weblines" | strip)
    b=$(printf '%s\n' "$nativelines" | strip)
    if [ "$a" = "$b" ] && [ -n "$a" ]; then
        echo "ok   the same lines: $what ($(printf '%s\n' "$a" | wc -l) lines)"
    else
        echo "FAIL the lines differ: $what"
        diff <(printf '%s\n' "$b") <(printf '%s\n' "$a") | head -20
        status=1
    fi
}
same "the built-in suite"
# Both end with their totals and a rate, the line the measurement reads.
total='^bench total nodes [0-9]+ ms [0-9.]+ nps [0-9]+$'
if printf '%s\n' "$weblines" | grep -Eq "$total" && printf '%s\n' "$nativelines" | grep -Eq "$total"; then
    echo "ok   both end with a total and a node rate"
else
    echo "FAIL no 'bench total ... nps N' line from the web or the native bench"
    status=1
fi
same "the built-in suite at --iq 70" --iq 70
same "game files, good and bad" "$src"/tests/fixtures/*.kxg "$web/no-such-file.kxg"

exit $status
