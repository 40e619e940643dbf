#!/usr/bin/env bash
# The window's menu entry is valid and makes Lark Vault the default opener of
# nothing: with it as the only entry the desktop knows, the desktop's own lookup
# (xdg-mime, over the cache update-desktop-database builds at installation) names
# no program for folders, for files of unknown type, nor for any other type the
# entry might claim. Encrypt and decrypt are offered by the file managers' actions.
# usage: desktop_entry_test.sh DESKTOP_ENTRY
set -uo pipefail

entry=$1
for tool in desktop-file-validate update-desktop-database xdg-mime; do
  if ! command -v "$tool" >/dev/null; then
    echo "desktop entry test: $tool is not installed (scripts/setup.sh installs it); skipped" >&2
    exit 77
  fi
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

desktop-file-validate "$entry" || { echo "desktop entry test: desktop-file-validate rejects $entry" >&2; exit 1; }

mkdir -p "$scratch/share/applications" "$scratch/home" "$scratch/config"
cp "$entry" "$scratch/share/applications/larkvault.desktop"
update-desktop-database "$scratch/share/applications" || exit 1
# What else the entry claims, from the cache the desktop reads, so that a type added
# to it later is checked too.
mapfile -t types < <({
  printf '%s\n' inode/directory application/octet-stream
  sed -n 's/=.*//p' "$scratch/share/applications/mimeinfo.cache" | grep -v '^\['
} | sort -u)
status=0
for type in "${types[@]}"; do
  opener=$(env -i PATH="$PATH" HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" \
    XDG_DATA_HOME="$scratch/home" XDG_DATA_DIRS="$scratch/share" xdg-mime query default "$type")
  if [[ $opener == *larkvault* ]]; then
    echo "desktop entry test: xdg-mime names $opener the default opener of $type" >&2
    status=1
  fi
done
((status == 0)) && echo "desktop entry test: $entry is valid and the default opener of no type"
exit $status
