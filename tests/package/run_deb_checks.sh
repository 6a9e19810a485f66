#!/usr/bin/env bash
# The Debian package, one step per test, installed into a throwaway root with a dpkg database
# of its own: the machine's own packages and files are never touched.
#   build      makes the package from this build folder (scripts/make-deb.sh)
#   lintian    lintian reports no error and no warning
#   install    installs it with dpkg into <work>/root (database <work>/admin; its dependencies
#              are forced there only): exactly the package's files arrive, the binaries
#              stripped with their build IDs kept, everything else equal to the build's
#   lv2        the installed LV2 bundle as lilv lists and reads it (LV2_PATH at the root)
#   vst3       the VST3 test host renders every recipe with the installed bundle and with the
#              built one, in two processes: the renders are equal byte for byte
#   renderer   the installed morsello-render tells its version and renders the demo phrase
#              through every recipe exactly as the built one does
#   documents  the manual pages show without a warning, morsello-render's lists every option
#              of --help, the exit codes and examples; the desktop entry passes
#              desktop-file-validate and names an installed program and icon
#   remove     dpkg --purge leaves nothing in the root and no trace in the database
# usage: run_deb_checks.sh <step> <work folder> <build folder> <version> <LV2 URI>
#                          <LV2 core bundle> <bundle render program>
set -euo pipefail
step="$1" work="$(realpath -m "$2")" build="$(realpath "$3")" version="$4" uri="$5" core="$6" render_program="$7"
root_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

package=the-morsello
deb="$work/dist/${package}_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).deb"
instdir="$work/root"
admindir="$work/admin"
artefacts="$build/Morsello_artefacts/Release"
built_vst3="$artefacts/VST3/The Morsello.vst3"
built_lv2="$artefacts/LV2/The Morsello.lv2"
installed_vst3="$instdir/usr/lib/vst3/The Morsello.vst3"
installed_lv2="$instdir/usr/lib/lv2/The Morsello.lv2"
installed_renderer="$instdir/usr/bin/morsello-render"

fail() { echo "FAILED: $1"; exit 1; }

# dpkg on the throwaway root only; its log stays in the work folder too.
in_root() {
    local extra=()
    [ "$(id -u)" -eq 0 ] || extra=(--force-not-root)
    dpkg --instdir="$instdir" --admindir="$admindir" --log="$work/dpkg.log" "${extra[@]}" "$@"
}

# Every path below the root, as the package names it.
paths() { (cd "$instdir" && find . -mindepth 1 -printf '/%P\n' | LC_ALL=C sort); }

# The package's files: the fixed ones and the bundles' as the build made them, with every folder
# that holds them.
expected_paths() {
    {
        printf '%s\n' /usr/bin/morsello-render /usr/bin/the-morsello \
            /usr/share/applications/the-morsello.desktop \
            /usr/share/doc/the-morsello/changelog.gz /usr/share/doc/the-morsello/copyright \
            /usr/share/icons/hicolor/{48x48,128x128,256x256}/apps/the-morsello.png \
            /usr/share/man/man1/morsello-render.1.gz /usr/share/man/man1/the-morsello.1.gz
        (cd "$(dirname "$built_vst3")" && find "$(basename "$built_vst3")" -type f -printf '/usr/lib/vst3/%p\n')
        (cd "$(dirname "$built_lv2")" && find "$(basename "$built_lv2")" -type f -printf '/usr/lib/lv2/%p\n')
    } | while read -r path; do
        while [ "$path" != / ]; do echo "$path"; path="$(dirname "$path")"; done
    done | LC_ALL=C sort -u
}

build_id() { readelf -n "$1" | sed -n 's/^ *Build ID: *//p'; }

case "$step" in
build)
    rm -rf "${work:?}/dist"
    "$root_dir/scripts/make-deb.sh" "$build" "$work/dist" >/dev/null
    [ -f "$deb" ] || fail "no package at $deb"
    dpkg-deb --info "$deb"
    dpkg-deb --contents "$deb"
    ;;

lintian)
    [ -f "$deb" ] || fail "no package at $deb (the build step did not run)"
    # Informational tags are shown too; an error or a warning fails.
    lintian --display-info --fail-on error,warning "$deb" || fail "lintian reports an error or a warning"
    ;;

install)
    [ -f "$deb" ] || fail "no package at $deb (the build step did not run)"
    rm -rf "${instdir:?}" "${admindir:?}"
    mkdir -p "$instdir" "$admindir/info" "$admindir/updates" "$admindir/triggers"
    touch "$admindir/status" "$admindir/available"

    in_root --force-depends --install "$deb" || fail "dpkg could not install the package"
    status="$(dpkg-query --admindir="$admindir" -W -f='${Status} ${Version}' "$package")"
    [ "$status" = "install ok installed $version" ] || fail "dpkg reports: $status"

    paths > "$work/installed.txt"
    expected_paths > "$work/expected.txt"
    echo "Installed:"
    sed 's/^/  /' "$work/installed.txt"
    diff -u "$work/expected.txt" "$work/installed.txt" || fail "the package installed other files than its own"

    # The bundles' data files as built; their binaries and the programs stripped of symbols but
    # the build's own code (same build ID), so the symbols package matches them.
    for pair in "$built_vst3|$installed_vst3" "$built_lv2|$installed_lv2" \
                "$artefacts/Standalone/The Morsello|$instdir/usr/bin/the-morsello" \
                "$build/tools/morsello-render|$installed_renderer"; do
        built="${pair%%|*}" installed="${pair#*|}"
        while IFS= read -r -d '' file; do
            relative="${file#"$built"}"
            if [ "$(head -c 4 "$file")" = $'\x7fELF' ]; then
                [ "$(build_id "$file")" = "$(build_id "$installed$relative")" ] || fail "$installed$relative is not the built binary"
                if readelf -S "$installed$relative" | grep -q '\.symtab'; then fail "$installed$relative is not stripped"; fi
            else
                cmp -s "$file" "$installed$relative" || fail "$installed$relative differs from the build's"
            fi
        done < <(find "$built" -type f -print0)
    done
    for program in the-morsello morsello-render; do
        [ "$(stat -c %a "$instdir/usr/bin/$program")" = 755 ] || fail "/usr/bin/$program is not executable by all"
    done
    ;;

lv2)
    [ -d "$installed_lv2" ] || fail "nothing installed at $installed_lv2"
    LV2_PATH="$instdir/usr/lib/lv2" lv2ls | grep -qxF "$uri" || fail "lv2ls does not list $uri in $instdir/usr/lib/lv2"
    "$root_dir/tests/host/check_lv2_bundle.sh" "$installed_lv2" "$uri" "$core"
    ;;

vst3)
    [ -d "$installed_vst3" ] || fail "nothing installed at $installed_vst3"
    "$render_program" "$built_vst3" "$work/built-vst3-renders.bin"
    "$render_program" "$installed_vst3" "$work/installed-vst3-renders.bin"
    cmp "$work/built-vst3-renders.bin" "$work/installed-vst3-renders.bin" || fail "the installed VST3 renders differently from the built one"
    echo "the installed VST3 renders every recipe exactly as the built one"
    ;;

renderer)
    [ -x "$installed_renderer" ] || fail "nothing installed at $installed_renderer"
    [ "$("$installed_renderer" --version)" = "morsello-render $version" ] || fail "--version says: $("$installed_renderer" --version)"
    rm -rf "${work:?}/demo-installed" "${work:?}/demo-built"
    "$installed_renderer" --quiet --demo "$work/demo-installed" || fail "the installed renderer could not render the demo"
    "$build/tools/morsello-render" --quiet --demo "$work/demo-built"
    renders=0
    for built in "$work/demo-built"/*.wav; do
        cmp "$built" "$work/demo-installed/$(basename "$built")" || fail "$(basename "$built") differs from the built renderer's"
        renders=$((renders + 1))
    done
    [ "$renders" -eq 17 ] || fail "expected the phrase and 16 renders, found $renders WAV files"
    echo "the installed renderer rendered the demo phrase through every recipe as the built one does"
    ;;

documents)
    man1="$instdir/usr/share/man/man1"
    for page in "$man1/morsello-render.1.gz" "$man1/the-morsello.1.gz"; do
        [ -f "$page" ] || fail "no manual page $page"
        LC_ALL=C MANWIDTH=80 man --warnings -l "$page" > "$work/$(basename "$page" .1.gz).txt" 2> "$work/man-warnings.txt" \
            || fail "man -l could not show $page"
        if [ -s "$work/man-warnings.txt" ]; then cat "$work/man-warnings.txt"; fail "man -l warns about $page"; fi
    done

    # Every option --help names, each exit code line and the examples, in the manual's text.
    manual="$(tr -s ' \n' ' ' < "$work/morsello-render.txt")"
    help="$("$installed_renderer" --help)"
    options="$(grep -oE '(^|[ ,])--?[a-z][a-z-]*' <<<"$help" | tr -d ' ,' | LC_ALL=C sort -u)"
    [ "$(wc -l <<<"$options")" -ge 15 ] || fail "could not read the options from --help"
    for option in $options; do
        grep -qF -- "$option" <<<"$manual" || fail "the manual page does not name $option"
    done
    while read -r code text; do
        grep -qF -- "$code $text" <<<"$manual" || fail "the manual page lacks the exit code line: $code $text"
    done < <(sed -n '/^Exit codes:/,$p' <<<"$help" | grep -E '^ +[0-9] ')
    for section in SYNOPSIS 'EXIT CODES' EXAMPLES; do
        grep -qx "$section" "$work/morsello-render.txt" || fail "the manual page has no $section section"
    done

    desktop="$instdir/usr/share/applications/the-morsello.desktop"
    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
    program="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")"
    [ -x "$instdir/usr/bin/$program" ] || fail "the desktop entry runs $program, which is not in /usr/bin"
    icon="$(sed -n 's/^Icon=//p' "$desktop")"
    for size in 48 128 256; do
        png="$instdir/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png"
        [ -f "$png" ] || fail "no $size pixel icon $icon in the hicolor theme"
        # The PNG header's width and height, big-endian at bytes 16 and 20.
        [ "$(od --endian=big -An -tu4 -j16 -N8 "$png" | tr -s ' ')" = " $size $size" ] || fail "$png is not $size by $size"
    done
    echo "manual pages, desktop entry and icons ok"
    ;;

remove)
    [ -d "$admindir" ] || fail "no throwaway root (the install step did not run)"
    in_root --purge "$package" || fail "dpkg could not remove the package"
    left="$(paths)"
    [ -z "$left" ] || { echo "$left"; fail "the removal left files behind"; }
    if dpkg-query --admindir="$admindir" -W "$package" >/dev/null 2>&1; then fail "dpkg still knows the package"; fi
    [ -z "$(find "$admindir/info" -name "$package.*")" ] || fail "the package's control files are still in the database"
    echo "removed: nothing left"
    ;;

*)
    echo "unknown step: $step"
    exit 2
    ;;
esac
echo "ok: $step"
