#!/usr/bin/env bash
# The package in a fresh minimal Debian of this machine's release: apt-get
# installs it with its dependencies, the program, its manual page (whatis
# too), menu entries and icons work there, the terminal entry's command
# starts the game, and a purge leaves none of its files behind.
#   debian_test.sh PROGRAM BUILD_DIR
# The package is the one package.deb.build made from this tree.
# Needs root and debootstrap. The minimal system is downloaded once and kept
# in BUILD_DIR/debian/ (the debootstrap tarball and the unpacked system as a
# tar); every run starts from a fresh copy of it.
. "$(dirname "$0")/../e2e/common.sh"

[ "$(id -u)" = 0 ] || skip "a chroot needs root"
need debootstrap
need chroot
CACHE="$OUT/debian"
mkdir -p "$CACHE" || fail "cannot make $CACHE"
ROOT="$CACHE/root.$$"
# The release this machine runs (Debian 12, bookworm, here): a package built
# on it is for that release.
SUITE=$(. /etc/os-release 2>/dev/null; [ "${ID:-}" = debian ] && echo "${VERSION_CODENAME:-}")
SUITE=${SUITE:-bookworm}
MOUNTS=()

teardown() {
    local m ok=1
    for m in "${MOUNTS[@]}"; do umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || ok=0; done
    # Only a root with nothing mounted in it is removed.
    if [ -d "$ROOT" ]; then
        if [ $ok = 1 ] && ! grep -q " $ROOT/" /proc/mounts; then
            rm -rf --one-file-system "$ROOT"
        else
            note "left $ROOT behind: something is still mounted in it"
        fi
    fi
    cleanup
}
trap teardown EXIT

# The mirror this machine uses for bookworm (one-line or deb822 sources).
mirror() {
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        awk -v suite="$SUITE" '$1 == "deb" && $3 == suite { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }' "$f"
    done
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk -v suite="$SUITE" 'BEGIN { RS = ""; FS = "\n" }
             $0 ~ "(^|\n)Suites:[^\n]*[ \t]" suite "([ \t]|\n|$)" {
                 for (i = 1; i <= NF; i++) if ($i ~ /^URIs:/) { split($i, u, /[ \t]+/); print u[2]; exit } }' "$f"
    done
    echo http://deb.debian.org/debian
}
MIRROR=$(mirror | head -n1)
note "Debian $SUITE from $MIRROR"

DEB=$(ls "$OUT"/debtest/one/kestrix_*.deb 2>/dev/null | head -n1)
[ -n "$DEB" ] || skip "no package: package.deb.build made none"

t0=$SECONDS
if [ ! -s "$CACHE/$SUITE-root.tar" ]; then
    if [ ! -s "$CACHE/$SUITE-minbase.tar.gz" ]; then
        note "downloading a minimal Debian $SUITE (once; kept in $CACHE)"
        debootstrap --variant=minbase --make-tarball="$CACHE/$SUITE-minbase.tar.gz.part" \
            "$SUITE" "$WORK/make" "$MIRROR" >"$WORK/debootstrap.log" 2>&1 ||
            skip "debootstrap could not download $SUITE from $MIRROR: $(tail -3 "$WORK/debootstrap.log")"
        mv "$CACHE/$SUITE-minbase.tar.gz.part" "$CACHE/$SUITE-minbase.tar.gz"
    fi
    debootstrap --variant=minbase --unpack-tarball="$CACHE/$SUITE-minbase.tar.gz" \
        "$SUITE" "$ROOT" "$MIRROR" >"$WORK/debootstrap.log" 2>&1 ||
        skip "debootstrap cannot make a chroot here: $(tail -3 "$WORK/debootstrap.log")"
    tar -C "$ROOT" -cf "$CACHE/$SUITE-root.tar.part" . && mv "$CACHE/$SUITE-root.tar.part" "$CACHE/$SUITE-root.tar"
else
    mkdir -p "$ROOT" && tar -C "$ROOT" -xpf "$CACHE/$SUITE-root.tar" || fail "cannot unpack the cached system"
fi
note "fresh Debian $SUITE in $((SECONDS - t0)) s"

mount -t proc proc "$ROOT/proc" 2>/dev/null && MOUNTS=("$ROOT/proc")
# A terminal of its own for the terminal check, not the host's.
mount -t devpts -o newinstance,ptmxmode=0666 devpts "$ROOT/dev/pts" 2>/dev/null && MOUNTS=("$ROOT/dev/pts" "${MOUNTS[@]}")
cp /etc/resolv.conf "$ROOT/etc/resolv.conf" 2>/dev/null
inroot() { chroot "$ROOT" env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin:/usr/games \
       HOME=/root TERM=xterm LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"; }
inroot true || skip "cannot run programs in a chroot here"

cp "$DEB" "$ROOT/tmp/" || fail "cannot copy the package in"
PKG="/tmp/$(basename "$DEB")"
inroot apt-get update -q >"$WORK/apt.log" 2>&1 || skip "apt-get update in the chroot failed (no network?): $(tail -3 "$WORK/apt.log")"
# man-db for `man -w`; recommends left out: the package's own dependencies must be enough.
inroot apt-get install -y -q --no-install-recommends "$PKG" man-db >"$WORK/apt.log" 2>&1 ||
    fail "apt-get install $PKG: $(tail -5 "$WORK/apt.log")"
note "installed in $((SECONDS - t0)) s"

inroot kestrix --version >"$WORK/version" 2>&1 || fail "kestrix --version: $(cat "$WORK/version")"
grep -q '^kestrix [0-9]' "$WORK/version" || fail "no version: $(cat "$WORK/version")"
grep -q 'MIT License' "$WORK/version" || fail "no licence: $(cat "$WORK/version")"
[ "$(inroot man -w kestrix 2>&1)" = /usr/share/man/man6/kestrix.6.gz ] || fail "man -w kestrix: $(inroot man -w kestrix 2>&1)"
inroot man kestrix 2>&1 | grep -q 'EXIT STATUS' || fail "man kestrix does not show the page"
for f in /usr/share/applications/kestrix.desktop /usr/share/applications/kestrix-terminal.desktop \
         /usr/share/metainfo/org.kestrix.Kestrix.metainfo.xml /usr/share/doc/kestrix/copyright; do
    [ -s "$ROOT$f" ] || fail "$f is missing"
done
for s in 16 32 48 64 128 256; do
    [ -s "$ROOT/usr/share/icons/hicolor/${s}x${s}/apps/kestrix.png" ] || fail "the ${s}x${s} icon is missing"
done
[ -s "$ROOT/usr/share/icons/hicolor/scalable/apps/kestrix.svg" ] || fail "the scalable icon is missing"
# whatis reads the NAME line from mandb's index.
inroot mandb -q >/dev/null 2>&1
inroot whatis -l kestrix >"$WORK/whatis" 2>&1
grep -qx 'kestrix (6) *- Reversi on boards from 4 x 4 to 19 x 19 against a serious opponent' "$WORK/whatis" ||
    fail "whatis kestrix: $(cat "$WORK/whatis")"
inroot kestrix --bench >"$WORK/bench" 2>&1 || fail "kestrix --bench: $(tail -3 "$WORK/bench")"
grep -q '^bench total nodes [0-9]' "$WORK/bench" || fail "kestrix --bench printed no total: $(tail -3 "$WORK/bench")"

# The terminal menu entry's command on a pseudo-terminal, as the menu runs
# it: text mode, the title screen, ESC; it plays in its own folder.
EXEC=$(sed -n 's/^Exec=//p' "$ROOT/usr/share/applications/kestrix-terminal.desktop")
[ "${EXEC%% *}" = kestrix ] || fail "the terminal entry's Exec does not start kestrix: $EXEC"
if [ ${#MOUNTS[@]} -gt 0 ] && [ "${MOUNTS[0]}" = "$ROOT/dev/pts" ]; then
    { sleep 1.5; printf t; sleep 1; printf '\033'; sleep 1.5; } |
        inroot script -qec "stty rows 25 cols 80; $EXEC; echo \"STATUS=\$?\"" /dev/null >"$WORK/term" 2>&1
    grep -aq 'Hit SPACE to play, ESC to Exit.' "$WORK/term" || fail "$EXEC showed no title screen"
    grep -aq 'STATUS=0' "$WORK/term" || fail "$EXEC did not end well: $(tail -c 300 "$WORK/term" | cat -v)"
    [ -d "$ROOT/root/.local/share/kestrix" ] || fail "$EXEC did not make its folder ~/.local/share/kestrix"
else
    note "no pseudo-terminals in the chroot: kestrix --terminal not tried"
fi

# Purged, nothing of it is left: no file it listed, no folder only it had.
inroot dpkg -L kestrix >"$WORK/files" || fail "dpkg -L kestrix"
inroot apt-get remove --purge -y -q kestrix >"$WORK/apt.log" 2>&1 || fail "apt-get remove --purge: $(tail -5 "$WORK/apt.log")"
inroot dpkg -L kestrix >/dev/null 2>&1 && fail "dpkg still lists kestrix"
left=()
while read -r f; do
    [ -z "$f" ] || [ "$f" = /. ] && continue
    [ -e "$ROOT$f" ] || [ -L "$ROOT$f" ] || continue
    if [ -d "$ROOT$f" ] && [ ! -L "$ROOT$f" ] && inroot dpkg -S "$f" >/dev/null 2>&1; then continue; fi
    left+=("$f")
done <"$WORK/files"
[ ${#left[@]} = 0 ] || fail "left behind after the purge: ${left[*]}"
note "passed in $((SECONDS - t0)) s"
