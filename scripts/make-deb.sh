#!/usr/bin/env bash
# Builds the Debian package of The Morsello from a Linux build folder (the one scripts/configure.sh
# makes, with the plug-in's formats, morsello-render and morsello_artwork built), with Debian's
# own tools: the staged tree as debhelper would leave it, dpkg-shlibdeps for the dependencies,
# dpkg-gencontrol for the control file and dpkg-deb to build. Nothing is fetched.
#
#   <output folder>/the-morsello_<version>_<arch>.deb              the package
#   <output folder>/debug/the-morsello-dbgsym_<version>_<arch>.deb   the binaries' symbols, kept
#                                                                    out of the release
#
# The binaries are stripped (scripts/strip-binaries.sh); the same build's Linux archive carries
# the same stripped files, so the one symbols package serves both.
# usage: make-deb.sh <build folder> <output folder>
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(realpath "$1")"
out="$(realpath -m "$2")"
debian="$root/packaging/debian"
package=the-morsello

version="$(sed -n 's/^project *(Morsello VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
changelog_version="$(dpkg-parsechangelog -l "$debian/changelog" -SVersion)"
if [ "$changelog_version" != "$version" ]; then
    echo "packaging/debian/changelog is at version $changelog_version, the project at $version: add an entry"
    exit 1
fi
arch="$(dpkg-architecture -qDEB_HOST_ARCH)"
# Every date in the package (manual pages, file times) is the changelog's, so that building the
# same sources again gives the same package.
SOURCE_DATE_EPOCH="$(dpkg-parsechangelog -l "$debian/changelog" -STimestamp)"
export SOURCE_DATE_EPOCH

artefacts="$build/Morsello_artefacts/Release"
renderer="$build/tools/morsello-render"
for needed in "$artefacts/VST3/The Morsello.vst3" "$artefacts/LV2/The Morsello.lv2" \
              "$artefacts/Standalone/The Morsello" "$renderer" "$build/tools/morsello_artwork"; do
    [ -e "$needed" ] || { echo "not built: $needed"; exit 1; }
done

# The layout debhelper uses: debian/control and debian/changelog beside the staged trees.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/debian"
cp "$debian/control" "$debian/changelog" "$work/debian/"
stage="$work/debian/$package"
symbols="$work/debian/$package-dbgsym"

# The plug-in bundles where every Linux host scans, the two programs on the PATH.
install -d "$stage/usr/lib/vst3" "$stage/usr/lib/lv2" "$stage/usr/bin"
cp -r "$artefacts/VST3/The Morsello.vst3" "$stage/usr/lib/vst3/"
cp -r "$artefacts/LV2/The Morsello.lv2" "$stage/usr/lib/lv2/"
install -m 755 "$artefacts/Standalone/The Morsello" "$stage/usr/bin/the-morsello"
install -m 755 "$renderer" "$stage/usr/bin/morsello-render"

# The menu entry and its icon, painted from the logo's artwork at the theme's usual sizes.
install -D -m 644 "$debian/the-morsello.desktop" "$stage/usr/share/applications/the-morsello.desktop"
for size in 48 128 256; do
    icon="$stage/usr/share/icons/hicolor/${size}x${size}/apps/the-morsello.png"
    mkdir -p "$(dirname "$icon")"
    "$build/tools/morsello_artwork" --icon "$size" "$icon"
done

# Manual pages: morsello-render's is made from its own --help and --version, so the two
# cannot disagree; the standalone application's is written by hand.
man1="$stage/usr/share/man/man1"
mkdir -p "$man1"
# help2man reads GNU-style help: "Usage: PROGRAM ..." with "or: PROGRAM ..." for more forms, two
# spaces between an option and its text, and "*Name*" for a section of its own. The renderer's
# help is given to it in that shape, word for word otherwise.
cat > "$work/morsello-render" <<WRAPPER
#!/bin/sh
[ "\$1" = --help ] || exec "$renderer" "\$@"
"$renderer" --help | sed -e '/^usage:\$/{N;s/^usage:\n  /Usage: /;}' -e 's/^  morsello-render /  or: morsello-render /' \
    -e 's/^\(  -[^ ].\{22\}[^ ]\) \([^ ]\)/\1  \2/' -e 's/^Exit codes:\$/*Exit codes*/'
WRAPPER
chmod 755 "$work/morsello-render"
help2man --no-info --section=1 --include="$debian/morsello-render.h2m" "$work/morsello-render" > "$work/morsello-render.1"
gzip -9n -c "$work/morsello-render.1" > "$man1/morsello-render.1.gz"
sed "s/@VERSION@/$version/" "$debian/the-morsello.1" | gzip -9n > "$man1/the-morsello.1.gz"

doc="$stage/usr/share/doc/$package"
install -D -m 644 "$debian/copyright" "$doc/copyright"
gzip -9n -c "$debian/changelog" > "$doc/changelog.gz"

binaries=("$stage/usr/bin/the-morsello" "$stage/usr/bin/morsello-render")
mapfile -t -O 2 binaries < <(find "$stage/usr/lib" -name '*.so' | LC_ALL=C sort)
"$root/scripts/strip-binaries.sh" "$symbols" "${binaries[@]}"

find "$stage" "$symbols" -type d -exec chmod 755 {} +
find "$stage" "$symbols" -type f -exec chmod 644 {} +
chmod 755 "$stage/usr/bin/the-morsello" "$stage/usr/bin/morsello-render"

# The control files. The framework is compiled in from Debian's sources, which its packaging
# asks to name in Built-Using.
substvars="$work/debian/$package.substvars"
mkdir -p "$stage/DEBIAN"
(cd "$work" && dpkg-shlibdeps -T"$substvars" "${binaries[@]#"$work/"}")
echo "juce:BuiltUsing=$(dpkg-query -W -f='${source:Package} (= ${source:Version})' juce-modules-source)" >> "$substvars"

md5sums() { (cd "$1" && find . -type f ! -path './DEBIAN/*' -printf '%P\0' | LC_ALL=C sort -z | xargs -0 md5sum) > "$1/DEBIAN/md5sums"; }

md5sums "$stage"
(cd "$work" && dpkg-gencontrol -p"$package" -T"$substvars" -P"$stage" -f"$work/files")

# The symbols package, as debhelper makes one (dh_strip, dh_gencontrol).
build_ids="$(find "$symbols/usr/lib/debug/.build-id" -name '*.debug' | sed 's|.*/\(..\)/\([^/]*\)\.debug$|\1\2|' | LC_ALL=C sort | tr '\n' ' ')"
mkdir -p "$symbols/DEBIAN" "$symbols/usr/share/doc"
ln -s "$package" "$symbols/usr/share/doc/$package-dbgsym"
md5sums "$symbols"
(cd "$work" && dpkg-gencontrol -p"$package" -T"$substvars" -P"$symbols" -f"$work/files" \
    -DPackage="$package-dbgsym" -DDepends="$package (= $version)" -DSection=debug -DPriority=optional \
    -UBuilt-Using -UHomepage -DAuto-Built-Package=debug-symbols -DBuild-Ids="${build_ids% }" \
    -DDescription="debug symbols for $package")

mkdir -p "$out/debug"
deb="$out/${package}_${version}_${arch}.deb"
dbgsym="$out/debug/${package}-dbgsym_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
dpkg-deb --root-owner-group -Zxz --build "$symbols" "$dbgsym" >/dev/null
echo "$deb"
