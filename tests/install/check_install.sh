#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop gets:
# the program and nothing else of ours, every resource, a valid desktop file
# and metainfo, the icon in every size; then moves the prefix and runs the
# program from there with the source and build trees out of its reach.
#
#   check_install.sh <build folder> <source folder> <built tapewell>
set -euo pipefail

build=$(realpath "$1")
sources=$(realpath "$2")
[[ -x $3 ]] || { echo "not built: $3"; exit 1; }
app=io.tapewell.Tapewell
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Stripped, as the package ships it: what is left of the trees' paths in the
# program would be read at run time.
cmake --install "$build" --prefix "$work/first" --strip >/dev/null
prefix=$work/first
if grep -q -a -F -e "$build" -e "$sources" "$prefix/bin/tapewell"; then
    fail "bin/tapewell names the source or build tree"
fi

# Ours and nothing else: no tests, tools or benchmarks.
(cd "$prefix" && find . -type f | sed 's|^\./||' | sort) >"$work/installed"
unexpected=$(grep -v -E "^(bin/tapewell|share/tapewell/.+|share/applications/$app\.desktop|share/metainfo/$app\.metainfo\.xml|share/icons/hicolor/[^/]+/apps/$app\.(png|svg))$" "$work/installed" || true)
[[ -z $unexpected ]] || fail "installed beside the application: $unexpected"
[[ -x $prefix/bin/tapewell ]] || fail "bin/tapewell is missing or not executable"

# Every resource the build made, byte for byte (CMake's own files aside).
(cd "$build/resources" && find . -type f -not -path './CMakeFiles/*' -not -name 'cmake_install.cmake' \
    -not -name 'CTestTestfile.cmake' -not -path '*/__pycache__/*' | sed 's|^\./||' | sort) >"$work/resources"
[[ -s $work/resources ]] || fail "the build made no resources"
while read -r file; do
    if ! cmp -s "$build/resources/$file" "$prefix/share/tapewell/$file"; then
        fail "resource not installed as built: $file"
    fi
done <"$work/resources"
for file in download.py engine_update.py platforms.json engine-versions.json; do
    [[ -f $prefix/share/tapewell/$file ]] || fail "share/tapewell/$file is missing"
done

desktop-file-validate "$prefix/share/applications/$app.desktop" || fail "desktop file"
appstreamcli validate --no-net "$prefix/share/metainfo/$app.metainfo.xml" || fail "metainfo"
grep -q "<release version=\"$version\"" "$prefix/share/metainfo/$app.metainfo.xml" ||
    fail "metainfo does not name version $version"

[[ -f $prefix/share/icons/hicolor/scalable/apps/$app.svg ]] || fail "scalable icon is missing"
for size in 16 24 32 48 64 128 256 512; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/$app.png
    read -r width height < <(python3 -c '
import struct, sys
data = open(sys.argv[1], "rb").read(24)
print(*struct.unpack(">II", data[16:24]) if data[:8] == b"\x89PNG\r\n\x1a\n" else (0, 0))' "$png" 2>/dev/null ||
        echo 0 0)
    [[ $width == "$size" && $height == "$size" ]] || fail "icon ${size}x$size is ${width}x$height"
done

# A prefix may be moved; the program finds its resources from where it is.
mv "$work/first" "$work/moved"
prefix=$work/moved
home=$work/home
for folder in config data cache state runtime; do mkdir -p "$home/$folder"; done
chmod 700 "$home/runtime"

# In a mount namespace of its own, empty folders cover the source and build trees.
hide=()
if unshare -rm true 2>/dev/null; then
    hide=(unshare -rm sh -c 'b=$1; s=$2; shift 2
        mount -t tmpfs none "$b" && { [ ! -d "$s" ] || mount -t tmpfs none "$s"; } &&
            [ ! -e "$b/CMakeCache.txt" ] || exit 125
        exec "$@"' sh "$build" "$sources")
else
    echo "note: no user namespaces here; the program runs with the trees in reach"
fi
run() {
    local seconds=$1
    shift
    (cd "$work" && env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/config" \
        XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" XDG_STATE_HOME="$home/state" \
        XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=offscreen \
        "${hide[@]}" timeout "$seconds" "$prefix/bin/tapewell" "$@")
}

run 60 --version | grep -q -F "$version" || fail "--version does not say $version"
listed=$(run 60 --list-skins) || fail "--list-skins failed"
for skin in "$build"/resources/Skins/*.twskin; do
    id=$(basename "$skin" .twskin)
    grep -q "^$id"$'\t' <<<"$listed" || fail "built-in skin $id not found from the moved prefix"
done

((failures == 0)) || exit 1
echo "PASS"
