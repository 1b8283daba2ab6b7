#!/usr/bin/env bash
# The installed data files as the desktop's own tools read them:
#   validate_test.sh PROGRAM BUILD_DIR desktop|metainfo|manpage
. "$(dirname "$0")/../e2e/common.sh"
SRC=$(cd "$(dirname "$0")/../.." && pwd)
WHAT=${3:?which check}
NAME="$NAME.$WHAT"

case $WHAT in
desktop)
    need desktop-file-validate
    for f in "$SRC"/dist/*.desktop; do
        desktop-file-validate "$f" >"$WORK/out" 2>&1 || fail "$(basename "$f"): $(cat "$WORK/out")"
        # Hints count as faults too: an entry is either clean or not.
        [ -s "$WORK/out" ] && fail "$(basename "$f"): $(cat "$WORK/out")"
        grep -qx 'Categories=Game;BoardGame;' "$f" || fail "$(basename "$f"): not in Game;BoardGame;"
        # Started from the menu, the game plays in its own folder.
        grep -q '^Exec=kestrix --home' "$f" || fail "$(basename "$f"): Exec does not use --home"
    done
    grep -qx 'Terminal=true' "$SRC/dist/kestrix-terminal.desktop" || fail "the terminal entry lacks Terminal=true"
    grep -qx 'StartupWMClass=kestrix' "$SRC/dist/kestrix.desktop" || fail "the window entry lacks StartupWMClass"
    ;;
metainfo)
    need appstreamcli
    f="$OUT/dist/org.kestrix.Kestrix.metainfo.xml"
    [ -f "$f" ] || fail "$f was not made"
    appstreamcli validate --no-net "$f" >"$WORK/out" 2>&1 || fail "$(cat "$WORK/out")"
    grep -q '<screenshot' "$f" || fail "no screenshot entry"
    ;;
manpage)
    need groff
    need man
    f="$OUT/dist/kestrix.6"
    [ -f "$f" ] || fail "$f was not made"
    grep -q '@KESTRIX_VERSION@' "$f" && fail "the version was not filled in"
    groff -ww -man -z "$f" 2>"$WORK/groff" || fail "groff: $(cat "$WORK/groff")"
    [ -s "$WORK/groff" ] && fail "groff warns: $(cat "$WORK/groff")"
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$f" >"$WORK/page" 2>"$WORK/man" || fail "man: $(cat "$WORK/man")"
    [ -s "$WORK/man" ] && fail "man warns: $(cat "$WORK/man")"
    # Every option of --help is in the page.
    for opt in $("$KX" --help | grep -o -- '--[a-z]\+' | sort -u); do
        grep -q -- "$opt" "$WORK/page" || fail "the manual page does not describe $opt"
    done
    for section in SYNOPSIS OPTIONS KEYS FILES "EXIT STATUS"; do
        grep -q "^$section" "$WORK/page" || fail "no $section section"
    done
    ;;
*)
    fail "unknown check $WHAT"
    ;;
esac
note "passed"
