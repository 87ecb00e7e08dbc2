#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Idempotent:
# apt-get update runs only when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config python3
  libgtest-dev libgmock-dev libbenchmark-dev
  libcairo2-dev libpixman-1-dev libpng-dev zlib1g-dev
  libxerces-c-dev libtinyxml2-dev libxml2-dev libssl-dev libcpp-httplib-dev
  libantlr3c-dev antlr3
  dpkg-dev debian-archive-keyring xz-utils patch
  libboost-dev libeigen3-dev libutfcpp-dev
  libwavpack-dev libsamplerate0-dev libminiupnpc-dev
  libosmesa6-dev libglu1-mesa-dev
  fonts-dejavu-core
  libsndfile1-dev libsmf-dev sox locales-all
  fst-dev juce-modules-source-data
  libcli11-dev libmuparser-dev librsvg2-bin clang lv2file
  dpf-plugins-vst zam-plugins
  libxbyak-dev
  libx11-dev libxcb1-dev libxcb-shm0-dev libxcb-randr0-dev libxkbcommon-x11-dev libxcb-xkb-dev libxcb-xtest0-dev xvfb xauth openbox
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The script library is built from Debian's own source package with our
# patches (third_party/angelscript/patches), so that its faults are mended
# where they are and the sanitizers see inside it. Nothing of its source is
# committed: it is fetched into .cache/angelscript/, once per version and
# set of patches.
#
# With --shipped it also fetches the same source without our patches into
# .cache/angelscript/shipped/ ("as Debian ships it"): the fuzz build compiles
# a second binding against it, which the differential fuzzing compares ours
# with (fuzz/README.md). Nothing else uses it.
SHIPPED=0
for arg in "$@"; do
  case "$arg" in
    --shipped) SHIPPED=1 ;;
    *) echo "install-deps: unknown argument $arg (only --shipped)" >&2; exit 2 ;;
  esac
done
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
AS_PACKAGE=angelscript
AS_VERSION=2.35.1+ds-3
AS_PATCHES="$ROOT/third_party/angelscript/patches"
AS_CACHE="$ROOT/.cache/angelscript"
AS_SOURCE="$AS_CACHE/source"
as_stamp() {
  {
    echo "$AS_PACKAGE $AS_VERSION"
    find "$AS_PATCHES" -maxdepth 1 -name '*.patch' -print0 | sort -z | xargs -0 -r sha256sum | sed "s|$AS_PATCHES/||"
  } | sha256sum | cut -d' ' -f1
}
AS_STAMP="$(as_stamp)"
AS_SHIPPED="$AS_CACHE/shipped"
AS_SHIPPED_STAMP="$(echo "$AS_PACKAGE $AS_VERSION shipped" | sha256sum | cut -d' ' -f1)"
as_ready() { [ -f "$1/.velk-stamp" ] && [ "$(cat "$1/.velk-stamp")" = "$2" ]; }
if as_ready "$AS_SOURCE" "$AS_STAMP" && { [ "$SHIPPED" = 0 ] || as_ready "$AS_SHIPPED" "$AS_SHIPPED_STAMP"; }; then
  exit 0
fi

fail() { echo "install-deps: $*" >&2; exit 1; }

# The source entry below names bookworm: on any other system it would mix
# another release's packages into this one.
OS_RELEASE="${VELK_OS_RELEASE:-/etc/os-release}"
os_id="$( . "$OS_RELEASE" 2>/dev/null && echo "${ID:-}")"
os_codename="$( . "$OS_RELEASE" 2>/dev/null && echo "${VERSION_CODENAME:-}")"
os_version="$( . "$OS_RELEASE" 2>/dev/null && echo "${VERSION_ID:-}")"
if [ "$os_id" != debian ] || { [ "$os_codename" != bookworm ] && [ "$os_version" != 12 ]; }; then
  fail "this system is ${os_id:-unknown} ${os_version:-?} (${os_codename:-?}), not Debian 12 (bookworm): the script library's source cannot be fetched here; nothing was changed"
fi

# Debian's sources of bookworm main, signed as the binary packages are.
SOURCES_FILE=/etc/apt/sources.list.d/velk-src.sources
SOURCES_TEXT='Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg'
if [ ! -f "$SOURCES_FILE" ] || [ "$(cat "$SOURCES_FILE")" != "$SOURCES_TEXT" ]; then
  echo "install-deps: adding the deb-src entry $SOURCES_FILE"
  printf '%s\n' "$SOURCES_TEXT" | $SUDO tee "$SOURCES_FILE" >/dev/null
  $SUDO apt-get update -qq || fail "apt-get update failed after adding $SOURCES_FILE"
elif ! apt-cache showsrc "$AS_PACKAGE" 2>/dev/null | grep -qx "Version: $AS_VERSION"; then
  $SUDO apt-get update -qq || fail "apt-get update failed"
fi

# Fetches the source package into $1, with our patches applied when $2 is
# "patched", and stamps it with $3.
as_fetch() {
  local dest="$1" kind="$2" stamp="$3" fetch="$AS_CACHE/fetch" unpacked
  echo "install-deps: fetching the source of $AS_PACKAGE $AS_VERSION ($kind) into $dest"
  rm -rf "$fetch"
  mkdir -p "$fetch"
  if ! (cd "$fetch" && apt-get source -qq --only-source "$AS_PACKAGE=$AS_VERSION" >/dev/null); then
    rm -rf "$fetch"
    fail "could not fetch the source package $AS_PACKAGE=$AS_VERSION (is deb.debian.org reachable? see $SOURCES_FILE)"
  fi
  unpacked="$(find "$fetch" -mindepth 1 -maxdepth 1 -type d -name "$AS_PACKAGE-*" | head -n1)"
  [ -n "$unpacked" ] && [ -f "$unpacked/angelscript/include/angelscript.h" ] \
    || fail "the source package $AS_PACKAGE=$AS_VERSION did not unpack as expected"
  if [ "$kind" = patched ]; then
    while IFS= read -r -d '' p; do
      patch -d "$unpacked" -p1 --batch --forward --quiet <"$p" \
        || fail "patch $(basename "$p") does not apply to $AS_PACKAGE $AS_VERSION"
    done < <(find "$AS_PATCHES" -maxdepth 1 -name '*.patch' -print0 | sort -z)
  fi
  echo "$stamp" >"$unpacked/.velk-stamp"
  # The new tree replaces the old one whole.
  rm -rf "$dest"
  mv "$unpacked" "$dest"
  rm -rf "$fetch"
  echo "install-deps: $AS_PACKAGE $AS_VERSION ready in $dest"
}

as_ready "$AS_SOURCE" "$AS_STAMP" || as_fetch "$AS_SOURCE" patched "$AS_STAMP"
if [ "$SHIPPED" = 1 ]; then
  as_ready "$AS_SHIPPED" "$AS_SHIPPED_STAMP" || as_fetch "$AS_SHIPPED" shipped "$AS_SHIPPED_STAMP"
fi
