#!/usr/bin/env bash
# The desktop files as a desktop reads them: each entry valid, starting its
# program in a terminal (waiting for a key at its end), with an icon at every
# size; the AppStream record valid, launching every entry, at the project's
# version.
#   desktop_test.sh SOURCE_DIR ICON_DIR VERSION SIZE...
set -euo pipefail
src=$1 icons=$2 version=$3
shift 3
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || { echo "usage: desktop_test.sh SOURCE_DIR ICON_DIR VERSION SIZE..." >&2; exit 2; }
fail() { echo "FAIL: $*" >&2; exit 1; }
metainfo=$src/org.example.dosprogs.metainfo.xml
for program in talumo kevrid vortell stackdemo; do
  entry=$src/$program.desktop
  desktop-file-validate "$entry" || fail "$entry is not a valid desktop entry"
  for key in "Exec=$program --pause" Icon=$program Terminal=true; do
    grep -qx "$key" "$entry" || fail "$entry has no $key"
  done
  for size in "${sizes[@]}"; do
    icon=$icons/hicolor/${size}x$size/apps/$program.png
    [ -f "$icon" ] || fail "no icon $icon"
    # PNG signature, then the header chunk: width and height, 4 bytes each.
    [ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$icon is no PNG"
    [ "$(od -An -tu4 --endian=big -j16 -N8 "$icon" | xargs)" = "$size $size" ] ||
      fail "$icon is not ${size}x$size"
  done
  grep -q "<launchable type=\"desktop-id\">$program.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $program.desktop"
done
appstreamcli validate --no-net --pedantic "$metainfo" >/dev/null ||
  { appstreamcli validate --no-net --pedantic "$metainfo"; fail "the metainfo is not valid"; }
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"
echo ok
