#!/usr/bin/env bash
# Set up, build, test and play KESTRIX on Debian (12 or later).
#
#   ./kestrix.sh play [args]   install what the game needs, build only the game,
#                              run build/kestrix
#   ./kestrix.sh test          install everything, build everything, run every
#                              test, then the fuzzers and the sanitizer build's tests
#   ./kestrix.sh build         install what the game needs and build it only
#   ./kestrix.sh setup [WHAT]  only install what is missing (for play, package,
#                              test or web)
#   ./kestrix.sh package [DIR] install the package's Build-Depends and lintian,
#                              build DIR/kestrix_VERSION_ARCH.deb (DIR: build)
#                              with dpkg-buildpackage and check it with lintian
#   ./kestrix.sh screenshots   redraw the README's pictures in docs/
#   ./kestrix.sh web [build]   install what is missing, build the page into
#                              build-web/ and serve it on 127.0.0.1 (or build only)
#   ./kestrix.sh measure       build, then print the figures no test asserts:
#                              node rates, answer times, idle load (tools/measure)
#
# Needs nothing but bash and apt: the compiler and CMake are installed too.
set -uo pipefail

# ---------------------------------------------------------------------------
# Debian packages. One per line: the package, then what it is for:
#   play     needed to build and run the game
#   unit     needed to build the unit tests (and to test in the package build)
#   package  needed by ./kestrix.sh package beside play and unit: together
#            they are debian/control's Build-Depends, and lintian
#   test     needed only by ./kestrix.sh test (end-to-end and package tests,
#            fuzzers); test takes every group
#   web      needed by ./kestrix.sh web, the browser build (and by its tests)
# "a|b" takes either package, installing the first when neither is there;
# "cmd:c" is met by a command c on PATH (a tool that another package carries).
PACKAGES='
build-essential        play   g++ and make
cmake                  play
ninja-build            play   faster builds; make is used without it
pkgconf                play   pkg-config
libsdl2-dev            play   window backend, sound
libx11-dev             play   the window backend keeps X protocol errors from ending the game
libncurses-dev         play   terminal backend
libpng-dev             play   screenshots
zlib1g-dev             play
console-setup-linux    play   font, converted at build time
libgtest-dev           unit   unit tests
debhelper              package  dh, the package build
lintian                package  checks the package
tmux                   test   terminal end-to-end tests
xvfb                   test   window end-to-end tests
x11-apps               test   xwd screenshots
xdotool                test   keys to the window
imagemagick            test   screenshot conversion
grhino                 test   GTP peer
python3                test   the match tool and the second implementation of the search
clang                  test   fuzzers (libFuzzer)
libclang-rt-14-dev     test   libFuzzer runtime
desktop-file-utils     test   desktop-file-validate for the menu entries
appstream              test   appstreamcli validate for the metainfo file
man-db                 test   man --warnings and lexgrog for the manual page
groff                  test   warnings check of the manual page
libxml2-utils          test   xmllint: the scalable icon is well-formed
x11-utils              test   xprop: the icon and class of the window
debootstrap            test   a fresh Debian to install the package into
emscripten             web    the browser build (WebAssembly)
nodejs                 web    runs emscripten and the web bench
python3                web    serves build-web/ on 127.0.0.1
chromium               test   the page test in a real browser
npm|cmd:npm            test   puppeteer-core for the page test (some nodejs builds carry npm)
'
# ---------------------------------------------------------------------------

cd "$(dirname "$(readlink -f "$0")")" || exit 1

# KESTRIX_JOBS caps the parallel jobs of builds and tests (default: every core).
JOBS=${KESTRIX_JOBS:-$(nproc 2>/dev/null || echo 2)}

say() { printf 'kestrix.sh: %s\n' "$*" >&2; }

usage() {
    cat >&2 <<'EOF'
usage: ./kestrix.sh play [args]   build and start the game (args go to build/kestrix)
       ./kestrix.sh test          build and run every test (also under sanitizers)
       ./kestrix.sh build         build only
       ./kestrix.sh setup [WHAT]  only install the packages (for play, package, test or web)
       ./kestrix.sh package [DIR] build DIR/kestrix_VERSION_ARCH.deb (DIR: build) and check it with lintian
       ./kestrix.sh screenshots   redraw the README's pictures in docs/ (the game's own screenshots)
       ./kestrix.sh web [build]   build the browser version into build-web/ and serve it
                                  on 127.0.0.1 (with build: build only)
       ./kestrix.sh measure       build, then print a table of the benches' node rates, the
                                  window's and the terminal's answer times and their idle load
EOF
}

# Prints the packages (one choice per line, "a|b" kept whole) needed for $1:
# play, package, web or test.
wanted() {
    local what=$1
    printf '%s\n' "$PACKAGES" | while read -r pkg group _; do
        [ -z "${pkg:-}" ] && continue
        case $what:$group in
        *:play | test:* | package:unit | package:package | web:web) printf '%s\n' "$pkg" ;;
        esac
    done
}

# apt's and dpkg's locks. Unattended upgrades or a software centre may hold
# them for minutes: the set-up waits for them (KESTRIX_LOCK_WAIT seconds at
# most) rather than failing at once.
APT_LOCKS=${KESTRIX_APT_LOCKS:-/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock}
LOCK_WAIT=${KESTRIX_LOCK_WAIT:-600}

# Prints "LOCK PID" for the first of them that a process holds. The kernel's
# table of locks shows apt's and dpkg's (fcntl) and flock's alike.
lockheld() {
    local f ino pid
    for f in $APT_LOCKS; do
        ino=$(stat -L -c %i "$f" 2>/dev/null) || continue
        # "1: POSIX  ADVISORY  WRITE PID MAJOR:MINOR:INODE START END"; a
        # waiting request has "->" after the number and holds nothing.
        pid=$(awk -v ino="$ino" '$2 != "->" { n = split($6, d, ":"); if (n == 3 && d[3] == ino) { print $5; exit } }' \
                  /proc/locks 2>/dev/null)
        [ -n "$pid" ] && { printf '%s %s\n' "$f" "$pid"; return 0; }
    done
    return 1
}

waitlocks() {
    local held f pid who t0=$SECONDS told=-1
    while held=$(lockheld); do
        f=${held% *} pid=${held#* }
        who="process $pid ($(cat "/proc/$pid/comm" 2>/dev/null || echo ended))"
        if [ $((SECONDS - t0)) -ge "$LOCK_WAIT" ]; then
            say "apt's lock $f is still held by $who after $LOCK_WAIT s:"
            say "let that finish (or set KESTRIX_LOCK_WAIT to wait longer), then run this again"
            return 1
        fi
        if [ "$told" -lt 0 ] || [ $((SECONDS - told)) -ge 60 ]; then
            say "waiting for apt's lock $f, held by $who (up to $LOCK_WAIT s)"
            told=$SECONDS
        fi
        sleep 1
    done
    [ "$told" -ge 0 ] && say "apt's lock is free after $((SECONDS - t0)) s: going on"
    return 0
}

# Prints the packages to install: for each wanted choice that has none of its
# alternatives installed, the first alternative.
missing() {
    local choices installed choice alt ok
    choices=$(wanted "$1")
    # One dpkg-query for all names: "name status" for every known package.
    installed=$(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' \
                    $(printf '%s\n' "$choices" | tr '|' '\n' | grep -v '^cmd:') 2>/dev/null \
                | awk '$2 == "ii" { print $1 }')
    for choice in $choices; do
        ok=0
        for alt in ${choice//|/ }; do
            if [ "${alt#cmd:}" != "$alt" ]; then
                command -v "${alt#cmd:}" >/dev/null 2>&1 && { ok=1; break; }
                continue
            fi
            case $'\n'"$installed"$'\n' in
                *$'\n'"$alt"$'\n'*) ok=1; break ;;
            esac
        done
        [ $ok = 0 ] && printf '%s\n' "${choice%%|*}"
    done
}

setup() {
    if ! command -v dpkg-query >/dev/null 2>&1; then
        say "not a Debian system: make sure these are installed, then run again:"
        say "  $(wanted "$1" | tr '\n' ' ')"
        return 0
    fi
    local need
    need=$(missing "$1" | tr '\n' ' ')
    need=${need% }
    [ -z "$need" ] && return 0
    if [ "$(id -u)" != 0 ]; then
        say "these packages are missing; install them with this line, then run again:"
        printf 'sudo apt-get install %s\n' "$need"
        exit 2
    fi
    say "installing: $need"
    export DEBIAN_FRONTEND=noninteractive
    # apt waits too where another program takes the lock between the two.
    local wait=(-o "DPkg::Lock::Timeout=$LOCK_WAIT")
    waitlocks || exit 2
    if ! apt-get update -q "${wait[@]}" </dev/null; then
        say "apt-get update failed"
        exit 2
    fi
    waitlocks || exit 2
    # The game's and the package's builds take exactly what they list.
    case $1 in play|package) wait+=(--no-install-recommends) ;; esac
    # shellcheck disable=SC2086
    if ! apt-get install -y -q "${wait[@]}" $need </dev/null; then
        say "apt-get install failed for: $need"
        exit 2
    fi
}

# configure DIR [--any] [cmake options...]: once per tree and set of options
# (the build re-runs CMake by itself when the lists change); Ninja for a new
# tree when it is there. With --any, a tree configured before is used as it
# is, whatever its options: the game is in every one.
configure() {
    local dir=$1 any=0
    shift
    [ "${1:-}" = --any ] && { any=1; shift; }
    local stamp="$dir/kestrix-options.txt" want="$*"
    if [ -f "$dir/CMakeCache.txt" ] && { [ -f "$dir/build.ninja" ] || [ -f "$dir/Makefile" ]; } &&
       [ -f "$stamp" ] && { [ $any = 1 ] || [ "$(cat "$stamp")" = "$want" ]; }; then
        return 0
    fi
    local gen=()
    if [ ! -f "$dir/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
        gen=(-G Ninja)
    fi
    cmake -S . -B "$dir" "${gen[@]}" "$@" || { say "cmake could not configure $dir"; return 1; }
    printf '%s' "$want" >"$stamp"
}

# build DIR TARGET [--any] [cmake options...]; TARGET all is everything.
build() {
    local dir=$1 target=$2 t0=$SECONDS
    shift 2
    configure "$dir" "$@" || return 1
    local only=()
    [ "$target" = all ] || only=(--target "$target")
    cmake --build "$dir" -j "$JOBS" "${only[@]}" || { say "build failed in $dir"; return 1; }
    say "built $dir in $((SECONDS - t0)) s"
}

# The game alone, without the tests: what play, build and screenshots need.
GAME=(--any -DCMAKE_BUILD_TYPE=Release -DKESTRIX_TESTS=OFF)

# The browser build: its own CMake project (web/) under emscripten, in
# build-web/, beside the native tree it is tested against.
buildweb() {
    local t0=$SECONDS gen=()
    # Debian's emscripten runs its JavaScript tools with the system's node.
    export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
    command -v emcmake >/dev/null 2>&1 || { say "emscripten is not installed"; return 1; }
    if [ ! -f build-web/CMakeCache.txt ] || { [ ! -f build-web/build.ninja ] && [ ! -f build-web/Makefile ]; }; then
        command -v ninja >/dev/null 2>&1 && [ ! -f build-web/CMakeCache.txt ] && gen=(-G Ninja)
        emcmake cmake -S web -B build-web "${gen[@]}" -DCMAKE_BUILD_TYPE=Release \
            -DKESTRIX_NATIVE_BUILD="$PWD/build" || { say "cmake could not configure build-web"; return 1; }
    fi
    cmake --build build-web -j "$JOBS" || { say "build failed in build-web"; return 1; }
    say "built build-web in $((SECONDS - t0)) s"
}

# The maintainer the package names: DEBFULLNAME and DEBEMAIL, as Debian's
# own tools take them (DEBEMAIL may be "Name <address>"), else git's user.
packager() {
    local name=${DEBFULLNAME:-} mail=${DEBEMAIL:-}
    if [[ $mail =~ ^(.*[^[:space:]])[[:space:]]*\<(.+)\>$ ]]; then
        name=${name:-${BASH_REMATCH[1]}}
        mail=${BASH_REMATCH[2]}
    fi
    [ -n "$name" ] || name=$(git config user.name 2>/dev/null)
    [ -n "$mail" ] || mail=$(git config user.email 2>/dev/null)
    [ -n "$name" ] && [ -n "$mail" ] && printf '%s <%s>' "$name" "$mail"
}

# makedeb DIR: the Debian package built from a copy of this tree by
# dpkg-buildpackage, as DIR/kestrix_VERSION_ARCH.deb; the rest of the build
# (log, .changes, .buildinfo, debug symbols) in DIR/deb/. Then lintian.
makedeb() {
    local out=$1 t0=$SECONDS
    for tool in dpkg-buildpackage dpkg-parsechangelog dh lintian; do
        command -v "$tool" >/dev/null 2>&1 || { say "$tool is missing: run ./kestrix.sh setup package"; return 1; }
    done
    local version
    version=$(dpkg-parsechangelog -S Version) || return 1
    mkdir -p "$out" && out=$(cd "$out" && pwd) || return 1
    local top="$out/deb" src="$out/deb/kestrix-$version"
    rm -rf "$top" "$out"/kestrix_*.deb
    mkdir -p "$src" || return 1
    # The files git knows (or, outside a checkout, all but the build trees),
    # as they are in the work tree.
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -z --cached --others --exclude-standard |
            while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
            tar --null -T - -cf - | tar -C "$src" -xf - || return 1
        # Builds of one commit are the same whenever they are made.
        [ -n "${SOURCE_DATE_EPOCH:-}" ] || SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
    else
        tar --exclude='./build*' --exclude='./obj-*' --exclude=./.git -cf - . | tar -C "$src" -xf - || return 1
    fi
    export SOURCE_DATE_EPOCH
    local who
    who=$(packager)
    if [ -n "$who" ]; then
        # The newest changelog entry is signed by whoever builds it.
        who=$(printf '%s' "$who" | sed 's/[&|\\]/\\&/g')
        sed -i "s|^Maintainer: .*|Maintainer: $who|" "$src/debian/control"
        sed -i "0,/^ -- .*>  /s|^ -- .*>  | -- $who  |" "$src/debian/changelog"
    else
        say "DEBFULLNAME and DEBEMAIL are not set: the package names debian/control's placeholder maintainer"
    fi
    say "building the Debian package in $top (log: $top/build.log)"
    (cd "$src" && dpkg-buildpackage -us -uc -b -J"$JOBS") >"$top/build.log" 2>&1 ||
        { tail -n 30 "$top/build.log" >&2; say "dpkg-buildpackage failed: see $top/build.log"; return 1; }
    cp "$top"/kestrix_"${version}"_*.deb "$out/" || return 1
    local deb
    deb=$(ls "$out"/kestrix_"${version}"_*.deb)
    say "built $deb in $((SECONDS - t0)) s"
    # Root or not, the package's own tags are what matters here.
    local status=0
    # The .changes: both packages and the build's record.
    lintian --pedantic -I -E --fail-on error,warning "$top"/kestrix_"${version}"_*.changes >"$top/lintian.txt" 2>&1 || status=1
    grep -v 'running with root privileges' "$top/lintian.txt" >&2
    if [ $status = 0 ]; then
        say "lintian: no error or warning (the tags above, if any, are notes: see the README)"
    else
        say "lintian found errors or warnings (above)"
    fi
    return $status
}

runtests() {
    local dir=$1 t0=$SECONDS status=0
    say "running the tests of $dir"
    ctest --test-dir "$dir" -j "$JOBS" --output-on-failure || status=1
    say "tests of $dir took $((SECONDS - t0)) s"
    return $status
}

cmd=${1:-}
[ $# -gt 0 ] && shift
case "$cmd" in
play)
    setup play
    build build kestrix "${GAME[@]}" || exit 1
    exec build/kestrix "$@"
    ;;
setup)
    case "${1:-play}" in
    play|package|test|web) setup "${1:-play}" ;;
    *) usage; exit 2 ;;
    esac
    ;;
build)
    setup play
    build build all "${GAME[@]}" || exit 1
    ;;
web)
    setup web
    buildweb || exit 1
    [ "${1:-}" = build ] && exit 0
    say "serving build-web/ until Ctrl-C; open the address below in a browser"
    exec python3 -u -m http.server --bind 127.0.0.1 --directory build-web 0
    ;;
test)
    setup test
    failed=()
    build build all -DCMAKE_BUILD_TYPE=Release -DKESTRIX_TESTS=ON || exit 1
    runtests build || failed+=(build)

    # The browser build, tested against the native tree above.
    if buildweb; then
        runtests build-web || failed+=(build-web)
    else
        failed+=(build-web)
    fi

    # The fuzzers need clang; their tree builds only the program and them.
    if CC=clang CXX=clang++ build build-fuzz all -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DKESTRIX_FUZZ=ON -DKESTRIX_TESTS=OFF; then
        runtests build-fuzz || failed+=(build-fuzz)
    else
        failed+=(build-fuzz)
    fi

    export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0:detect_stack_use_after_return=1:strict_string_checks=1}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    # Line tables only (-g1): enough for the sanitizers' reports, and a
    # quarter less compile time than full debug information.
    if build build-asan all -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
            -DKESTRIX_SANITIZE=ON; then
        runtests build-asan || failed+=(build-asan)
    else
        failed+=(build-asan)
    fi

    if [ ${#failed[@]} -gt 0 ]; then
        say "FAILED in: ${failed[*]}"
        exit 1
    fi
    say "all tests passed (build, build-web, build-fuzz, build-asan)"
    ;;
package)
    setup package
    makedeb "${1:-build}" || exit 1
    ;;
measure)
    # The figures move with the machine's load: they are printed, never
    # judged, and what cannot be measured here says why in the table.
    setup play
    build build kestrix "${GAME[@]}" || say "the build failed: the table says what could not run"
    command -v emcmake >/dev/null 2>&1 && { buildweb || say "the page did not build: no web bench"; }
    tools/measure build build-web
    exit 0
    ;;
screenshots)
    setup play
    build build kestrix_shots "${GAME[@]}" || exit 1
    build/kestrix_shots docs || { say "the screenshots could not be made"; exit 1; }
    say "docs/game-vga.png, docs/game-cga.png and docs/game-text.png are up to date"
    ;;
*)
    usage
    exit 2
    ;;
esac
