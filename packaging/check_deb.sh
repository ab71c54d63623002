#!/usr/bin/env bash
# Builds the Debian package from an existing build, installs it with apt,
# runs the installed program, and removes the package again:
#
#   packaging/check_deb.sh [build folder]
#
# A tapewell package that is already installed is left alone (the package is
# then only built); without root or password-less sudo, likewise.
set -euo pipefail
build=$(realpath "${1:-$(dirname "$0")/../build}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >/dev/null)
deb=$(echo "$work"/tapewell_*_*.deb)
[[ -f $deb ]] || { echo "no package was made"; exit 1; }
echo "Built $(basename "$deb"), depends on: $(dpkg-deb --field "$deb" Depends)"

if dpkg-query -W -f='${Status}' tapewell 2>/dev/null | grep -q 'ok installed'; then
    echo "A tapewell package is installed here already: not replacing it"
    exit 0
fi
sudo=()
if ((EUID != 0)); then
    sudo -n true 2>/dev/null || { echo "Neither root nor sudo: not installing"; exit 0; }
    sudo=(sudo -n)
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "$deb" >/dev/null
remove() { "${sudo[@]}" apt-get remove -y -qq tapewell >/dev/null; }
trap 'remove; rm -rf "$work"' EXIT

mkdir -p "$work/home"
listed=$(cd "$work" && env -i PATH=/usr/bin:/bin HOME="$work/home" QT_QPA_PLATFORM=offscreen \
    timeout 60 /usr/bin/tapewell --list-skins)
grep -q $'^rir-uveruro\t' <<<"$listed" || { echo "the installed program lists no built-in skins"; exit 1; }

trap 'rm -rf "$work"' EXIT
remove
for path in /usr/bin/tapewell /usr/share/tapewell /usr/share/applications/io.tapewell.Tapewell.desktop \
    /usr/share/metainfo/io.tapewell.Tapewell.metainfo.xml; do
    [[ ! -e $path ]] || { echo "left behind after removal: $path"; exit 1; }
done
echo "Installed, ran and removed cleanly"
