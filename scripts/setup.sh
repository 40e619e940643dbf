#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, test and benchmark Lark Vault
# (with --quick, only those the release build and its tests need).
# Quick when everything is already installed: apt-get runs only for missing packages.
# Extra package names on the command line are installed too.
set -euo pipefail

# What the release build (the ci preset) and its tests need: the quick lane of the
# test command installs these only.
build_packages=(
  cmake ninja-build g++ lld pkg-config
  qt6-base-dev qt6-svg-dev qtkeychain-qt6-dev libqrencode-dev libxcb1-dev
  libcli11-dev libssl-dev openssl libzxcvbn-dev libargon2-dev
  libgtest-dev libgmock-dev
  clang-format
  help2man man-db groff-base bash-completion python3-markdown
  librsvg2-bin desktop-file-utils appstream xdg-utils
  python3-nautilus
)
# The rest: the window's tests and its whole look (Chinese texts and font), the
# benchmarks, the fuzz targets and sanitizer builds, the Debian package and its test.
full_packages=(
  qt6-translations-l10n fonts-noto-cjk
  libbenchmark-dev hyperfine time
  xvfb xauth
  clang libfuzzer-14-dev libclang-rt-14-dev  # the fuzz targets
  clang-tidy  # scripts/check_names.sh
  gnome-keyring dbus-x11
  dpkg-dev file lintian weston qt6-wayland  # the Debian package and its test
)

# setup.sh --quick [PACKAGE...]: the release build's packages only.
packages=("${build_packages[@]}")
if [ "${1:-}" = --quick ]; then
  shift
else
  packages+=("${full_packages[@]}")
fi
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
echo "setup: installing ${missing[*]}" >&2
# Through env, so that sudo (which resets the environment) passes the setting on.
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
