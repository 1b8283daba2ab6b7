#!/usr/bin/env bash
# The web bench beside the native one: the same lines (move, value, maxply,
# nodes, refusals) on the built-in suite and on files, and both node rates
# measured side by side.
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
    a=$(node "$web/kestrix-bench.js" "$@" 2>&1 | strip)
    b=$("$native" --bench "$@" 2>&1 | strip)
    if [ "$a" = "$b" ] && [ -n "$a" ]; then
        echo "ok   the same lines: $what ($(printf '%s\n' "$a" | wc -l) lines)"
    else
        echo "FAIL the lines differ: $what"
        diff <(printf '%s\n' "$b") <(printf '%s\n' "$a") | head -20
        status=1
    fi
}
same "the built-in suite"
same "the built-in suite at --iq 70" --iq 70
same "game files, good and bad" "$src"/tests/fixtures/*.kxg "$web/no-such-file.kxg"

# Rates on a run long enough to measure (a few seconds each).
rate() { "$@" | sed -n 's/^bench total .* nps \([0-9]*\)$/\1/p'; }
n=$(rate "$native" --bench --iq 100)
w=$(rate node "$web/kestrix-bench.js" --iq 100)
if [ -n "$n" ] && [ -n "$w" ] && [ "$n" -gt 0 ]; then
    pct=$((w * 100 / n))
    echo "node rate at --iq 100: native $n, web $w nodes/s ($pct %)"
    # Below half is no noise of a busy machine but a slower build.
    if [ "$pct" -lt 50 ]; then
        echo "FAIL the web bench is below half the native rate"
        status=1
    fi
else
    echo "FAIL no rate from the bench (native '$n', web '$w')"
    status=1
fi
exit $status
