#!/usr/bin/env bash
# ./kestrix.sh setup waits while another program holds apt's or dpkg's lock,
# says so, and goes on once it is free; it gives up with a clear message when
# the lock stays held past its limit. apt-get, dpkg-query and id are stand-ins
# here (every package missing, root), and the locks are files of the test's
# own: the machine's own locks are never taken.
#   aptlock_test.sh PROGRAM BUILD_DIR
. "$(dirname "$0")/../e2e/common.sh"
SRC=$(cd "$(dirname "$0")/../.." && pwd)
need flock
[ -r /proc/locks ] || skip "no /proc/locks"

mkdir -p "$WORK/bin"
printf '#!/bin/sh\nexit 0\n' >"$WORK/bin/dpkg-query"
printf '#!/bin/sh\n[ "$1" = -u ] && { echo 0; exit 0; }\nexec /usr/bin/id "$@"\n' >"$WORK/bin/id"
# The stand-in apt-get notes whether each lock was free when it ran.
cat >"$WORK/bin/apt-get" <<EOS
#!/bin/sh
free=yes
for f in \$KESTRIX_APT_LOCKS; do flock -n "\$f" true || free=no; done
echo "free=\$free \$*" >>"$WORK/apt.log"
EOS
chmod +x "$WORK/bin"/*
export KESTRIX_APT_LOCKS="$WORK/lock-frontend $WORK/lock"
touch $KESTRIX_APT_LOCKS

# hold: seconds another process holds dpkg's lock (0: not at all); limit:
# KESTRIX_LOCK_WAIT; then the exit status and what the set-up says.
while read -r hold limit status says; do
    [ -z "$hold" ] && continue
    rm -f "$WORK/apt.log"
    holder=
    if [ "$hold" -gt 0 ]; then
        # One process that takes the lock and keeps it while it sleeps.
        ( exec 9>"$WORK/lock"; flock 9; exec sleep "$hold" ) </dev/null >/dev/null 2>&1 &
        holder=$!
        waitfor '! flock -n "$WORK/lock" true' 10 || fail "the lock was not taken"
    fi
    KESTRIX_LOCK_WAIT=$limit PATH="$WORK/bin:$PATH" "$SRC/kestrix.sh" setup play >"$WORK/out" 2>&1
    got=$?
    [ -n "$holder" ] && { kill "$holder" 2>/dev/null; wait "$holder" 2>/dev/null; }
    [ "$got" = "$status" ] || fail "held $hold s, limit $limit s: exit $got, not $status: $(cat "$WORK/out")"
    case $says in
    nowait)
        grep -q 'waiting for' "$WORK/out" && fail "waited for a free lock: $(cat "$WORK/out")" ;;
    waits)
        grep -q "waiting for apt's lock $WORK/lock, held by process [0-9]" "$WORK/out" ||
            fail "held $hold s: no word of the wait: $(cat "$WORK/out")"
        grep -q "lock is free after" "$WORK/out" || fail "held $hold s: no word of going on: $(cat "$WORK/out")" ;;
    gives-up)
        grep -q "apt's lock $WORK/lock is still held by process [0-9]* .* after $limit s" "$WORK/out" ||
            fail "held $hold s, limit $limit s: no clear message: $(cat "$WORK/out")"
        [ -e "$WORK/apt.log" ] && fail "apt-get ran while the lock was held: $(cat "$WORK/apt.log")" ;;
    esac
    if [ "$status" = 0 ]; then
        [ "$(grep -c . "$WORK/apt.log" 2>/dev/null)" = 2 ] || fail "held $hold s: not apt-get update and install: $(cat "$WORK/apt.log" 2>&1)"
        grep -q 'free=no' "$WORK/apt.log" && fail "held $hold s: apt-get ran while the lock was held: $(cat "$WORK/apt.log")"
        grep -q 'DPkg::Lock::Timeout=' "$WORK/apt.log" || fail "apt-get is not told to wait too: $(cat "$WORK/apt.log")"
    fi
done <<'CASES'
0  30  0  nowait
3  30  0  waits
30  2  2  gives-up
CASES
note "passed"
