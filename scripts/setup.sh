#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, test and benchmark Lark Vault.
# Quick when everything is already installed: apt-get runs only for missing packages.
# Extra package names on the command line are installed too (tools that only some
# scripts need, such as clang-tidy for scripts/check_names.sh).
set -euo pipefail

packages=(
  cmake ninja-build g++ lld pkg-config
  qt6-base-dev qt6-svg-dev qtkeychain-qt6-dev libqrencode-dev libxcb1-dev
  libcli11-dev libssl-dev openssl libzxcvbn-dev
  qt6-translations-l10n fonts-noto-cjk
  libgtest-dev libgmock-dev
  libbenchmark-dev hyperfine time
  xvfb xauth
  clang-format
  clang libfuzzer-14-dev libclang-rt-14-dev  # the fuzz targets
  help2man man-db groff-base bash-completion python3-markdown
  gnome-keyring dbus-x11
  librsvg2-bin desktop-file-utils appstream xdg-utils
  python3-nautilus
  dpkg-dev file lintian weston qt6-wayland  # the Debian package and its test
  "$@"
)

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
