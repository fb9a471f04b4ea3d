#!/usr/bin/env bash
# Builds the Debian package from the existing build tree (no rebuild) and checks its file list
# and dependencies, then installs and removes it in a scratch dpkg root.
#   tests/install/debian-package.sh BUILD_DIR
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/brightvale_*.deb)
dpkg-deb -c "$deb" | awk '{print $6}' >"$work/files"
id=com.brightvale.Brightvale
for f in ./usr/bin/brightvale ./usr/libexec/brightvale/brightvale-services ./usr/libexec/brightvale/brightvale-levels \
         ./usr/share/brightvale/Levels/1.json \
         ./usr/share/brightvale/Data/MessageCfg.json ./usr/share/applications/$id.desktop \
         ./usr/share/metainfo/$id.metainfo.xml ./usr/share/icons/hicolor/512x512/apps/$id.png \
         ./usr/share/icons/hicolor/scalable/apps/$id.svg; do
  grep -qx "$f" "$work/files" || fail "package lacks $f"
done
if grep -E '^\./(home|tmp|work|usr/local)/|build-test' "$work/files"; then fail "package holds build paths"; fi
depends=$(dpkg-deb -f "$deb" Depends)
for d in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 libcurl4 libsqlite3-0 \
         libmicrohttpd12 libnettle8 libc6 fonts-comfortaa; do
  [[ ", $depends," == *", $d"[\ ,]* ]] || fail "Depends lacks $d: $depends"
done
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "section"

root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg_=(dpkg --root="$root" --log=/dev/null --force-depends --force-not-root --force-script-chrootless)
"${dpkg_[@]}" -i "$deb" >/dev/null 2>&1 || fail "dpkg -i"
[ -x "$root/usr/bin/brightvale" ] || fail "not unpacked"
"${dpkg_[@]}" -r brightvale >/dev/null 2>&1 || fail "dpkg -r"
[ -z "$(find "$root/usr" 2>/dev/null)" ] || fail "files left after removal: $(find "$root/usr" | head)"
echo "debian package: ok ($(stat -c %s "$deb") bytes)"
