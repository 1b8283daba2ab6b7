#!/usr/bin/env bash
# The Debian package as ./kestrix.sh package builds it from this tree:
#   deb_test.sh PROGRAM BUILD_DIR build   dpkg-buildpackage, lintian clean
#                                         (no error, no warning), into
#                                         BUILD_DIR/debtest/one/
#   deb_test.sh PROGRAM BUILD_DIR again   built again in another folder, later
#                                         and in another time zone: the same
#                                         bytes as the first
# The package build's own test step is left out (nocheck): the tests run in
# this tree already.
. "$(dirname "$0")/../e2e/common.sh"
SRC=$(cd "$(dirname "$0")/../.." && pwd)
STEP=${3:?build or again}
NAME="$NAME.$STEP"
need dpkg-buildpackage
need dh
need lintian
DIRS="$OUT/debtest"
export DEBFULLNAME="KESTRIX tests" DEBEMAIL="tests@kestrix.invalid"
export DEB_BUILD_OPTIONS=nocheck
# Two compile jobs: CTest counts the test as two (PROCESSORS 2).
export KESTRIX_JOBS=2

case $STEP in
build)
    rm -rf "$DIRS"
    mkdir -p "$DIRS" || fail "cannot make $DIRS"
    "$SRC/kestrix.sh" package "$DIRS/one" >"$WORK/out" 2>&1 || fail "./kestrix.sh package: $(tail -n 30 "$WORK/out")"
    deb=$(ls "$DIRS"/one/kestrix_*.deb 2>/dev/null) || fail "no package in $DIRS/one"
    # Only notes are left, each of them named in the README.
    grep -E '^[EW]: ' "$DIRS/one/deb/lintian.txt" && fail "lintian: $(cat "$DIRS/one/deb/lintian.txt")"
    sed -n 's/^[IPX]: [^ ]* \([a-z0-9-]*\).*/\1/p' "$DIRS/one/deb/lintian.txt" | sort -u | while read -r tag; do
        grep -q "^- \`$tag\`" "$SRC/README.md" || fail "lintian's $tag is not explained in the README"
    done || exit 1
    dpkg-deb -c "$deb" >"$WORK/files" || fail "dpkg-deb cannot read $deb"
    for f in ./usr/games/kestrix ./usr/share/man/man6/kestrix.6.gz ./usr/share/icons/hicolor/scalable/apps/kestrix.svg \
             ./usr/share/doc/kestrix/copyright ./usr/share/doc/kestrix/changelog.gz; do
        grep -q " $f$" "$WORK/files" || fail "$f is not in the package"
    done
    dpkg-deb -f "$deb" Maintainer | grep -qx "$DEBFULLNAME <$DEBEMAIL>" || fail "the maintainer is not the packager's: $(dpkg-deb -f "$deb" Maintainer)"
    dpkg-deb -f "$deb" Built-Using | grep -q '^console-setup (= ' || fail "no Built-Using for the font: $(dpkg-deb -f "$deb" Built-Using)"
    dpkg-deb -f "$deb" Homepage | grep -q . && fail "a home page nobody gave"
    note "built $(basename "$deb")"
    ;;
again)
    first=$(ls "$DIRS"/one/kestrix_*.deb 2>/dev/null) || skip "no first package (package.deb.build)"
    # Another folder, another time of day and zone, the source copied anew.
    TZ=Pacific/Kiritimati "$SRC/kestrix.sh" package "$DIRS/two-$$" >"$WORK/out" 2>&1 ||
        fail "./kestrix.sh package: $(tail -n 30 "$WORK/out")"
    second=$(ls "$DIRS/two-$$"/kestrix_*.deb) || fail "no second package"
    if ! cmp -s "$first" "$second"; then
        # Which files differ, for the report.
        for d in one two; do
            mkdir -p "$WORK/$d"
            dpkg-deb -R "$([ $d = one ] && echo "$first" || echo "$second")" "$WORK/$d"
        done
        ( cd "$WORK" && diff -r one two | head -20 )
        ( cd "$WORK" && for d in one two; do dpkg-deb --ctrl-tarfile "$([ $d = one ] && echo "$first" || echo "$second")" | tar -tvf - ; done ) | head
        fail "two builds of one tree differ: $first $second"
    fi
    rm -rf "$DIRS/two-$$"
    note "the same bytes: $(sha256sum <"$first" | cut -c1-16)"
    ;;
*)
    fail "unknown step $STEP"
    ;;
esac
note "passed"
