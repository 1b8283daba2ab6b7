#!/usr/bin/env bash
# Set up, build, test and play KESTRIX on Debian (12 or later).
#
#   ./kestrix.sh play [args]   install what is missing, build, run build/kestrix
#   ./kestrix.sh test          install what is missing, build, run every test,
#                              then the fuzzers and the sanitizer build's tests
#   ./kestrix.sh build         install what is missing and build only
#   ./kestrix.sh setup [test]  only install what is missing (for play, or test)
#   ./kestrix.sh package       build build/kestrix_VERSION_ARCH.deb and check it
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
#   play  needed to build and run the game (and the unit tests)
#   test  needed only by ./kestrix.sh test (end-to-end tests, fuzzers)
#   web   needed by ./kestrix.sh web, the browser build (and by its tests)
# "a|b" takes either package, installing the first when neither is there;
# "cmd:c" is met by a command c on PATH (a tool that another package carries).
PACKAGES='
build-essential        play   g++ and make
cmake                  play
ninja-build            play   faster builds; make is used without it
pkg-config             play
libsdl2-dev            play   window backend, sound
libx11-dev             play   the window backend keeps X protocol errors from ending the game
libncurses-dev         play   terminal backend
libpng-dev             play   screenshots
zlib1g-dev             play
libgtest-dev           play   unit tests
console-setup-linux    play   font, converted at build time
tmux                   test   terminal end-to-end tests
xvfb                   test   window end-to-end tests
x11-apps               test   xwd screenshots
xdotool                test   keys to the window
imagemagick            test   screenshot conversion
grhino                 test   GTP peer
python3                test   the match tool and the second implementation of the search
clang                  test   fuzzers (libFuzzer)
libclang-rt-14-dev     test   libFuzzer runtime
file                   test   ./kestrix.sh package: CPack looks at the program with it
dpkg-dev               test   ./kestrix.sh package: dpkg-shlibdeps finds the dependencies
lintian                test   ./kestrix.sh package: checks the package
desktop-file-utils     test   desktop-file-validate for the menu entries
appstream              test   appstreamcli validate for the metainfo file
man-db                 test   man --warnings for the manual page
groff                  test   warnings check of the manual page
x11-utils              test   xprop: the icon and class of the window
debootstrap            test   a fresh Debian 12 to install the package into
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
       ./kestrix.sh setup [test]  only install the packages (for play, or also for test)
       ./kestrix.sh package       build build/kestrix_VERSION_ARCH.deb and check it with lintian
       ./kestrix.sh screenshots   redraw the README's pictures in docs/ (the game's own screenshots)
       ./kestrix.sh web [build]   build the browser version into build-web/ and serve it
                                  on 127.0.0.1 (with build: build only)
       ./kestrix.sh measure       build, then print a table of the benches' node rates, the
                                  window's and the terminal's answer times and their idle load
EOF
}

# Prints the packages (one choice per line, "a|b" kept whole) needed for $1.
wanted() {
    local what=$1
    printf '%s\n' "$PACKAGES" | while read -r pkg group _; do
        [ -z "${pkg:-}" ] && continue
        if [ "$group" = play ] || [ "$what" = test ] || [ "$group" = "$what" ]; then
            printf '%s\n' "$pkg"
        fi
    done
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
    if ! apt-get update -q </dev/null; then
        say "apt-get update failed"
        exit 2
    fi
    # shellcheck disable=SC2086
    if ! apt-get install -y -q $need </dev/null; then
        say "apt-get install failed for: $need"
        exit 2
    fi
}

# configure DIR [cmake options...]: once per tree and set of options (the
# build re-runs CMake by itself when the lists change); Ninja for a new tree
# when it is there.
configure() {
    local dir=$1
    shift
    local stamp="$dir/kestrix-options.txt" want="$*"
    if [ -f "$dir/CMakeCache.txt" ] && { [ -f "$dir/build.ninja" ] || [ -f "$dir/Makefile" ]; } &&
       [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
        return 0
    fi
    local gen=()
    if [ ! -f "$dir/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
        gen=(-G Ninja)
    fi
    cmake -S . -B "$dir" "${gen[@]}" "$@" || { say "cmake could not configure $dir"; return 1; }
    printf '%s' "$want" >"$stamp"
}

build() {
    local dir=$1 t0=$SECONDS
    shift
    configure "$dir" "$@" || return 1
    cmake --build "$dir" -j "$JOBS" || { say "build failed in $dir"; return 1; }
    say "built $dir in $((SECONDS - t0)) s"
}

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
    build build -DCMAKE_BUILD_TYPE=Release || exit 1
    exec build/kestrix "$@"
    ;;
setup)
    case "${1:-play}" in
    play|test|web) setup "${1:-play}" ;;
    *) usage; exit 2 ;;
    esac
    ;;
build)
    setup play
    build build -DCMAKE_BUILD_TYPE=Release || exit 1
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
    build build -DCMAKE_BUILD_TYPE=Release || exit 1
    runtests build || failed+=(build)

    # The browser build, tested against the native tree above.
    if buildweb; then
        runtests build-web || failed+=(build-web)
    else
        failed+=(build-web)
    fi

    # The fuzzers need clang; their tree builds only the program and them.
    if CC=clang CXX=clang++ build build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DKESTRIX_FUZZ=ON -DKESTRIX_TESTS=OFF; then
        runtests build-fuzz || failed+=(build-fuzz)
    else
        failed+=(build-fuzz)
    fi

    export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0:detect_stack_use_after_return=1:strict_string_checks=1}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    # Line tables only (-g1): enough for the sanitizers' reports, and a
    # quarter less compile time than full debug information.
    if build build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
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
    setup test
    build build -DCMAKE_BUILD_TYPE=Release || exit 1
    rm -f build/kestrix_*.deb
    (cd build && cpack -G DEB) >build/cpack.log 2>&1 || { cat build/cpack.log >&2; say "cpack failed"; exit 1; }
    deb=$(ls build/kestrix_*.deb)
    say "built $deb"
    if command -v lintian >/dev/null 2>&1; then
        # Root or not, the package's own tags are what matters here.
        lintian --pedantic -I "$deb" 2>&1 | grep -v 'running with root privileges' >&2
        say "lintian: tags above, if any (see README for the ones that stay)"
    fi
    ;;
measure)
    # The figures move with the machine's load: they are printed, never
    # judged, and what cannot be measured here says why in the table.
    setup play
    build build -DCMAKE_BUILD_TYPE=Release || say "the build failed: the table says what could not run"
    command -v emcmake >/dev/null 2>&1 && { buildweb || say "the page did not build: no web bench"; }
    tools/measure build build-web
    exit 0
    ;;
screenshots)
    setup play
    build build -DCMAKE_BUILD_TYPE=Release || exit 1
    build/kestrix_shots docs || { say "the screenshots could not be made"; exit 1; }
    say "docs/game-vga.png, docs/game-cga.png and docs/game-text.png are up to date"
    ;;
*)
    usage
    exit 2
    ;;
esac
