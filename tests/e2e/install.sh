#!/usr/bin/env bash
# Installs the build into a temporary prefix (cmake --install) and checks what
# a user of the installed program gets:
#   1. the installed tree: the programs, the content, the desktop entries, the
#      AppStream metainfo, the icons from 16 to 512 pixels and the scalable
#      one, the manual pages, the copyright and change log;
#   2. the desktop entries pass desktop-file-validate, the metainfo passes
#      appstreamcli validate --no-net, the manual pages format without warnings;
#   3. --help and --version print and exit without any display; a folder that
#      holds no content is refused;
#   4. the installed program starts under Xvfb on its installed content, found
#      through the data folders, beside its installation prefix, and given as
#      its argument: each time its main window paints, then it closes; the
#      legend editor starts on the same content.
# Exits 77 (skipped) when one of its tools is missing; tools/install-deps.sh
# installs them all.
#
# Usage: tests/e2e/install.sh [build folder]    (default: build/)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-${TESSALY_BUILD_DIR:-$root/build}}" && pwd)

for tool in desktop-file-validate appstreamcli xvfb-run man; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (tools/install-deps.sh installs it)"
    exit 77
  fi
done

# Everything runs under one fresh X server; the checks without a display
# take it away explicitly.
[ -n "${TESSALY_XVFB_DISPLAY:-}" ] || exec "$root/tools/with-xvfb.sh" 1280x1024x24 "$0" "$build"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

# ---- Install -------------------------------------------------------------------
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log" >&2; exit 1; }

# ---- The installed tree ----------------------------------------------------------
id=org.tessaly.Tessaly
expected=(
  bin/vestro
  share/tessaly/dados/topicos.txt share/tessaly/dados/textos.txt share/tessaly/dados/imagens.txt
  "share/applications/$id.desktop"
  "share/metainfo/$id.metainfo.xml"
  "share/icons/hicolor/scalable/apps/$id.svg"
  share/man/man1/vestro.1.gz
  bin/vestro-editor "share/applications/$id.Editor.desktop" "share/metainfo/$id.Editor.metainfo.xml"
  share/man/man1/vestro-editor.1.gz
  share/doc/tessaly/copyright share/doc/tessaly/changelog.gz
)
for size in 16 22 24 32 48 64 128 256 512; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for path in "${expected[@]}"; do
  [ -s "$prefix/$path" ] || fail "$path is not installed"
done
[ -x "$prefix/bin/vestro" ] || fail "bin/vestro is not executable"
if [ -x "$build/bin/vestro-verificar" ]; then
  [ -x "$prefix/bin/vestro-verificar" ] || fail "bin/vestro-verificar is not installed"
fi
# Every content file the build carries, and nothing in a wrong place.
(cd "$root/dados" && find . -type f | sort) >"$work/source-content"
(cd "$prefix/share/tessaly/dados" && find . -type f | sort) >"$work/installed-content"
diff -u "$work/source-content" "$work/installed-content" >&2 || fail "the installed content differs from dados/"
while read -r file; do
  cmp -s "$root/dados/$file" "$prefix/share/tessaly/dados/$file" || fail "dados/$file changed on the way"
done <"$work/source-content"
# Each PNG icon is as large as its folder says.
for size in 16 22 24 32 48 64 128 256 512; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ -s "$png" ] || continue
  got=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' "$png")
  [ "$got" = "${size}x${size}" ] || fail "$png is $got"
done
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/$id.svg" || fail "the scalable icon is no SVG"
[ "$failures" = 0 ] && ok "the installed tree is complete"

# ---- Validators ------------------------------------------------------------------
# The program's and the legend editor's.
for entry in "$id|vestro" "$id.Editor|vestro-editor"; do
  IFS='|' read -r app program <<<"$entry"
  desktop=$prefix/share/applications/$app.desktop
  if out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ]; then
    ok "desktop-file-validate $app.desktop"
  else
    fail "desktop-file-validate $app.desktop: $out"
  fi
  grep -qx "Exec=$program" "$desktop" || fail "the desktop entry $app.desktop does not start $program"
  grep -qx "Icon=$id" "$desktop" || fail "the desktop entry $app.desktop does not name the icon $id"
  if out=$(appstreamcli validate --no-net "$prefix/share/metainfo/$app.metainfo.xml" 2>&1); then
    ok "appstreamcli validate --no-net $app.metainfo.xml"
  else
    fail "appstreamcli validate --no-net $app.metainfo.xml: $out"
  fi
  if out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$prefix/share/man/man1/$program.1.gz" 2>&1 >/dev/null) \
      && [ -z "$out" ]; then
    ok "the manual page of $program formats without warnings"
  else
    fail "the manual page of $program: $out"
  fi
done

# ---- Without a display -------------------------------------------------------------
headless=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "XDG_RUNTIME_DIR=$work" "HOME=$work")
if out=$("${headless[@]}" "$prefix/bin/vestro" --help 2>&1) && grep -q -- '--version' <<<"$out" \
    && grep -q 'pasta' <<<"$out"; then
  ok "--help prints the usage without a display"
else
  fail "--help: $out"
fi
if out=$("${headless[@]}" "$prefix/bin/vestro" --version 2>&1) && grep -qx 'Tessaly [0-9.]*' <<<"$out"; then
  ok "--version prints \"$out\""
else
  fail "--version: $out"
fi
if out=$("${headless[@]}" "$prefix/bin/vestro-editor" --help 2>&1) && grep -q 'imagem' <<<"$out"; then
  ok "the legend editor's --help prints the usage without a display"
else
  fail "vestro-editor --help: $out"
fi
# A bad folder is refused before any window; QT_QPA_PLATFORM lets it get that far.
mkdir -p "$work/vazia"
if out=$(QT_QPA_PLATFORM=offscreen "$prefix/bin/vestro" "$work/vazia" 2>&1); then
  fail "a folder without content was accepted: $out"
else
  status=$?
  if [ "$status" = 2 ] && grep -q 'não é uma pasta de conteúdo' <<<"$out"; then
    ok "a folder without content is refused"
  else
    fail "a folder without content gave status $status: $out"
  fi
fi

# ---- On a display ------------------------------------------------------------------
# The program closes itself after its main window's first paint and says which
# content it opened. The data folders are only the user's (empty) and the
# installed prefix's.
start() {
  local log=$1
  shift
  timeout 120 env TESSALY_CLOSE_AFTER_FIRST_PAINT=1 "XDG_RUNTIME_DIR=$work" "HOME=$work/home" \
    "XDG_DATA_HOME=$work/home/.local/share" "XDG_DATA_DIRS=$data_dirs" "$@" >"$log" 2>&1
}
mkdir -p "$work/home" "$work/elsewhere"
chmod 700 "$work"
cp "$prefix/bin/vestro" "$work/elsewhere/"
content="$prefix/share/tessaly/"
# Found through the data folders by a copy that has no installation around it;
# found beside the installed "bin" folder with no data folder holding it;
# given as the argument.
runs=(
  "data folders|$prefix/share|$work/elsewhere/vestro|"
  "installation prefix|$work/nowhere|$prefix/bin/vestro|"
  "argument|$work/nowhere|$prefix/bin/vestro|$prefix/share/tessaly/dados"
)
for run in "${runs[@]}"; do
  IFS='|' read -r name data_dirs program argument <<<"$run"
  log=$work/start-${name// /-}.log
  if start "$log" "$program" ${argument:+"$argument"} && grep -qx "first paint: xcb content $content" "$log"; then
    ok "the installed program painted its window on the installed content ($name)"
  else
    fail "the installed program did not paint on the installed content ($name):"
    cat "$log" >&2
  fi
done

# The installed legend editor finds the same content the same way.
data_dirs=$prefix/share
log=$work/start-editor.log
if start "$log" "$prefix/bin/vestro-editor" && grep -qx "first paint: xcb content $content" "$log"; then
  ok "the installed legend editor painted its window on the installed content"
else
  fail "the installed legend editor did not paint on the installed content:"
  cat "$log" >&2
fi

if [ "$failures" != 0 ]; then
  echo "e2e-install: $failures failures" >&2
  exit 1
fi
echo "e2e-install: passed"
