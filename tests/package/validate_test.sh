#!/usr/bin/env bash
# The installed data files as the desktop's own tools read them, and the
# source package's own files as Debian's read them:
#   validate_test.sh PROGRAM BUILD_DIR desktop|metainfo|manpage|icon|debian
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
    # A pass with no error and no warning, even pedantic, but for these: the
    # component ID's capital letter (the ID stays as it is); on AppStream 1.0
    # (Debian 13) developer_name, which Debian 12's knows and 1.0's
    # <developer> replaces, and the home page while none is given.
    validate() {
        appstreamcli validate --pedantic --no-net "$1" >"$WORK/out" 2>&1
        local known='^P: [^ ]* cid-contains-uppercase-letter |^I: [^ ]* developer-(name-tag-deprecated|info-missing)$'
        grep -q '<url type="homepage">' "$1" || known="$known|^W: [^ ]* url-homepage-missing$"
        grep -E '^[A-Z]: ' "$WORK/out" | grep -Ev "$known" >"$WORK/tags"
        [ -s "$WORK/tags" ] && fail "$(basename "$1"): $(cat "$WORK/tags")"
        grep -q '^✔ Validation was successful' "$WORK/out" || grep -q '^W: [^ ]* url-homepage-missing$' "$WORK/out" ||
            fail "$(basename "$1"): $(cat "$WORK/out")"
        return 0
    }
    f="$OUT/dist/org.kestrix.Kestrix.metainfo.xml"
    [ -f "$f" ] || fail "$f was not made"
    validate "$f"
    # With no home page given, no address at all: none is the project's yet.
    if [ -z "$(sed -n 's/^KESTRIX_HOMEPAGE:STRING=//p' "$OUT/CMakeCache.txt")" ]; then
        grep -E '<url|<screenshot|https?:' "$f" && fail "addresses in the AppStream file of a build that names none"
    fi
    # A packager's home page and screenshots go in as given.
    cmake -DKX_METAINFO_IN="$SRC/dist/org.kestrix.Kestrix.metainfo.xml.in" -DKX_METAINFO_OUT="$WORK/linked.xml" \
          -DKESTRIX_VERSION=1.0.0 -DKESTRIX_HOMEPAGE=https://example.net/kestrix \
          -DKESTRIX_SCREENSHOTS_URL=https://example.net/kestrix/docs -P "$SRC/cmake/metainfo.cmake" ||
        fail "cmake/metainfo.cmake failed"
    validate "$WORK/linked.xml"
    grep -q '<url type="homepage">https://example.net/kestrix</url>' "$WORK/linked.xml" || fail "no home page"
    [ "$(grep -c '<image>https://example.net/kestrix/docs/game-[a-z]*.png</image>' "$WORK/linked.xml")" = 3 ] ||
        fail "not the three screenshots"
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
    # whatis and apropos show the NAME line as mandb reads it.
    if command -v lexgrog >/dev/null 2>&1; then
        whatis=$(lexgrog "$f") || fail "lexgrog cannot read the NAME line"
        case $whatis in
        *'"kestrix - Reversi on boards from 4 x 4 to 19 x 19 against a serious opponent"') ;;
        *) fail "whatis would show: $whatis" ;;
        esac
    fi
    ;;
icon)
    need xmllint
    # Installed as the icon theme wants it: every bitmap size and the
    # scalable image, which is well-formed SVG on a square canvas.
    DESTDIR="$WORK/dest" cmake --install "$OUT" --prefix /usr >"$WORK/install.log" 2>&1 ||
        fail "cmake --install: $(tail -5 "$WORK/install.log")"
    theme="$WORK/dest/usr/share/icons/hicolor"
    for s in 16 32 48 64 128 256; do
        [ -s "$theme/${s}x$s/apps/kestrix.png" ] || fail "no ${s}x$s icon"
    done
    svg="$theme/scalable/apps/kestrix.svg"
    [ -s "$svg" ] || fail "no scalable icon"
    xmllint --noout "$svg" 2>"$WORK/xml" || fail "the scalable icon is not well-formed: $(head -3 "$WORK/xml")"
    [ "$(xmllint --xpath 'string(/*[local-name()="svg"]/@viewBox)' "$svg")" = "0 0 1824 1824" ] ||
        fail "the scalable icon is not on its square canvas"
    ;;
debian)
    # The Build-Depends are the game's build and its unit tests, as the
    # package table of kestrix.sh lists them (build-essential and debhelper
    # are the package build's own).
    table() { sed -n "/^PACKAGES='/,/^'/p" "$SRC/kestrix.sh" | awk -v g="$1" '$2 == g { print $1 }'; }
    { table play; table unit; } | grep -vx build-essential | sort >"$WORK/want"
    sed -n '/^Build-Depends:/,/^[A-Z]/p' "$SRC/debian/control" | sed '1s/^Build-Depends://; $d' | tr ',' '\n' |
        sed 's/[(<].*//; s/^[[:space:]]*//; s/[[:space:]]*$//' | grep -v '^$' | grep -vx debhelper-compat | sort >"$WORK/have"
    diff "$WORK/want" "$WORK/have" >"$WORK/diff" || fail "Build-Depends (>) and kestrix.sh's play and unit packages (<) differ: $(cat "$WORK/diff")"
    [ "$(table package | sort | tr '\n' ' ')" = "debhelper lintian " ] || fail "the package group is not debhelper and lintian"
    grep -q '^ libgtest-dev <!nocheck>,' "$SRC/debian/control" || fail "the unit tests' library is not for nocheck builds only"

    # The copyright file carries the licences' whole text, as LICENSE has it.
    licence() { # the paragraph of debian/copyright for licence $1, unindented
        awk -v name="$1" '/^License: / { on = ($2 == name && NF == 2); next } !/^ / { on = 0 } on' \
            "$SRC/debian/copyright" | sed 's/^ //; s/^\.$//'
    }
    licence Expat >"$WORK/expat"
    sed -n '/^Permission is hereby granted/,/^SOFTWARE\.$/{p;/^SOFTWARE\.$/q}' "$SRC/LICENSE" >"$WORK/mit"
    [ -s "$WORK/mit" ] && cmp -s "$WORK/expat" "$WORK/mit" || fail "debian/copyright's Expat text is not LICENSE's: $(diff "$WORK/mit" "$WORK/expat" | head -5)"
    licence OFL-1.1 >"$WORK/ofl"
    sed -n '/^Terminus Font is licensed/,$p' "$SRC/LICENSE" >"$WORK/font"
    [ -s "$WORK/font" ] && cmp -s "$WORK/ofl" "$WORK/font" || fail "debian/copyright's OFL-1.1 text is not LICENSE's: $(diff "$WORK/font" "$WORK/ofl" | head -5)"
    grep -q '^DISCLAIMER$' "$WORK/ofl" && grep -q '^OTHER DEALINGS IN THE FONT SOFTWARE\.$' "$WORK/ofl" || fail "the OFL text is cut short"
    # Every Files: stanza names files that are in the tree.
    sed -n 's/^Files: //p' "$SRC/debian/copyright" | tr ' ' '\n' | grep -v '^$' | while read -r pattern; do
        [ "$pattern" = '*' ] && continue
        compgen -G "$SRC/$pattern" >/dev/null || fail "debian/copyright names $pattern, which is not in the tree"
    done
    # No address on a domain the project does not own.
    grep -rn 'kestrix\.org' "$SRC/debian" "$SRC/dist" "$SRC/cmake" "$SRC/CMakeLists.txt" && fail "an address on kestrix.org"
    ;;
*)
    fail "unknown check $WHAT"
    ;;
esac
note "passed"
