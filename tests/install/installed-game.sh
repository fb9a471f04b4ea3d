#!/usr/bin/env bash
# Installs the build into a temporary prefix, validates the desktop entry and the AppStream
# metadata, and starts the installed game headless from another directory: on a packaged level,
# and on the map, where it must bring up (and end) its installed services stand-in; the installed
# level checker plays a level too.
#   tests/install/installed-game.sh BUILD_DIR
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" --strip >/dev/null
id=com.brightvale.Brightvale
for f in bin/brightvale libexec/brightvale/brightvale-services libexec/brightvale/brightvale-levels share/brightvale/Levels/1.json \
         share/brightvale/services/config_version.json share/applications/$id.desktop \
         share/metainfo/$id.metainfo.xml share/icons/hicolor/scalable/apps/$id.svg; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done
for size in 16 24 32 48 64 128 256 512; do
  [ -s "$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png" ] || fail "no ${size}x${size} icon"
done
desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >"$work/as.log" 2>&1 ||
  { cat "$work/as.log"; fail "metainfo"; }

# From elsewhere, with no way back to the build tree: the content must come from the prefix.
mkdir -p "$work/elsewhere"
cd "$work/elsewhere"
export XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="$work/config"
"$prefix/bin/brightvale" --headless --level 7 --frames 240 >"$work/level.log" 2>&1 ||
  { cat "$work/level.log"; fail "the installed game did not play level 7"; }
grep -q "Content from $prefix/share/brightvale\$" "$work/level.log" || { cat "$work/level.log"; fail "content not from the prefix"; }
grep -q "bright_live_cost" "$work/level.log" || fail "level 7 did not start"

# The level checker (the editor's live estimate) reads the same installed content.
"$prefix/libexec/brightvale/brightvale-levels" 7 -k 1 >"$work/levels.log" 2>&1 || { cat "$work/levels.log"; fail "level checker"; }

# The map asks the services: the installed stand-in comes up on a free port and goes with the game.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
BRIGHTVALE_SERVICES_PORT=$port "$prefix/bin/brightvale" --headless --map --seconds 3 >"$work/map.log" 2>&1 ||
  { cat "$work/map.log"; fail "the installed game did not open the map"; }
grep -q "Started the local services stand-in on port $port" "$work/map.log" || { cat "$work/map.log"; fail "no stand-in"; }
grep -q "listening on http://127.0.0.1:$port" "$work/state/brightvale/services.log" || fail "stand-in log not in the state folder"
[ -s "$work/data/brightvale/services.db" ] || fail "the stand-in's ledger is not in the data folder"
if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then fail "the stand-in outlived the game"; fi
echo "installed game: ok"
