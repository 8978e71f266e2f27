#!/usr/bin/env bash
# Checks of Nivra's desktop integration, run by ctest.
#   check_desktop.sh validate-desktop FILE     desktop-file-validate on the menu entry
#   check_desktop.sh validate-metainfo FILE    appstreamcli on the metainfo file
#   check_desktop.sh install BUILD APP_ID      cmake --install into a temporary prefix
#   check_desktop.sh deb BUILD APP_ID          cpack, then dpkg -x into a temporary root
# Exits 77 (skipped) when a tool it needs is missing.
set -euo pipefail

need() {
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIP: $tool is not installed"
      exit 77
    fi
  done
}

fail() {
  echo "FAIL: $*"
  exit 1
}

# The files of an installation under PREFIX, as the desktop finds them.
check_layout() {
  local prefix=$1 app_id=$2
  local desktop=$prefix/share/applications/nivra.desktop
  [ -x "$prefix/bin/nivra" ] || fail "no program at $prefix/bin/nivra"
  [ -f "$desktop" ] || fail "no menu entry at $desktop"
  desktop-file-validate "$desktop" || fail "the installed menu entry is not valid"

  # The entry starts the installed program by name with the one file that a
  # file manager hands it, and claims RTF documents.
  local exec icon mime type
  exec=$(sed -n 's/^Exec=//p' "$desktop")
  [ "$exec" = "nivra %f" ] || fail "Exec is '$exec'"
  mime=$(sed -n 's/^MimeType=//p' "$desktop")
  for type in text/rtf application/rtf; do
    tr ';' '\n' <<<"$mime" | grep -qx "$type" || fail "MimeType '$mime' lacks $type"
  done
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  for size in 32 48 64 128 256; do
    local png=$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png
    [ -f "$png" ] || fail "no ${size}px icon at $png"
    if command -v file >/dev/null; then
      file "$png" | grep -q "PNG image data, $size x $size" || fail "$png is not a ${size}x${size} PNG"
    fi
  done

  local metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
  [ -f "$metainfo" ] || fail "no metainfo at $metainfo"
  grep -q "<id>$app_id</id>" "$metainfo" || fail "the metainfo does not carry the id $app_id"
  grep -q '<launchable type="desktop-id">nivra.desktop</launchable>' "$metainfo" \
    || fail "the metainfo does not name the menu entry"
  for type in text/rtf application/rtf; do
    grep -q "<mediatype>$type</mediatype>" "$metainfo" || fail "the metainfo does not provide $type"
  done
  appstreamcli validate --no-net "$metainfo" || fail "the installed metainfo is not valid"

  # The documentation that the help window opens, with its screenshots.
  local doc=$prefix/share/doc/nivra
  [ -f "$doc/README.md" ] || fail "no README.md in $doc"
  local picture
  for picture in $(grep -o 'docs/[a-z-]*\.png' "$doc/README.md"); do
    [ -f "$doc/$picture" ] || fail "README.md shows $picture, which is not installed in $doc"
  done
}

case ${1:-} in
validate-desktop)
  need desktop-file-validate
  desktop-file-validate "$2"
  ;;
validate-metainfo)
  need appstreamcli
  appstreamcli validate --no-net "$2"
  ;;
install)
  need cmake desktop-file-validate appstreamcli
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  cmake --install "$2" --prefix "$tmp/prefix" >/dev/null
  check_layout "$tmp/prefix" "$3"
  echo "installation layout OK"
  ;;
deb)
  need cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  cpack --config "$2/CPackConfig.cmake" -G DEB -B "$tmp/out" >"$tmp/cpack.log" 2>&1 \
    || { cat "$tmp/cpack.log"; fail "cpack failed"; }
  debs=("$tmp"/out/*.deb)
  [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb"
  deb=${debs[0]}
  [ "$(dpkg-deb -f "$deb" Package)" = nivra ] || fail "the package is not called nivra"
  depends=$(dpkg-deb -f "$deb" Depends)
  for dep in libqt6core6 libqt6gui6 libqt6widgets6 fonts-liberation2 qt6-wayland qt6-translations-l10n; do
    grep -Eq "(^|, )$dep( |,|$)" <<<"$depends" || fail "Depends lacks $dep: $depends"
  done
  dpkg-deb -x "$deb" "$tmp/root"
  check_layout "$tmp/root/usr" "$3"
  [ -f "$tmp/root/usr/share/doc/nivra/copyright" ] || fail "no copyright file"
  echo "package $(basename "$deb") OK; Depends: $depends"
  ;;
*)
  echo "usage: $0 validate-desktop|validate-metainfo|install|deb ..." >&2
  exit 2
  ;;
esac
