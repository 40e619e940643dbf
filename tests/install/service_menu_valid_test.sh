#!/usr/bin/env bash
# Validates Dolphin's service menu with desktop-file-validate. The validator knows
# only application entries, so every service menu draws the same four errors from
# it for its main group: the KDE type "Service" with MimeType and Actions, the
# KDE-only "all/all", and no Name (a service menu's actions carry the names).
# Those are left out; anything else it finds (a key, a locale, quoting or a field
# code in an Exec line) fails the test.
# usage: service_menu_valid_test.sh SERVICE_MENU
set -uo pipefail

menu=$1
output=$(desktop-file-validate "$menu" 2>&1)
known=(
  'contains value "all/all" which is an invalid MIME type'
  'required key "Name" in group "Desktop Entry" is not present'
  'key "MimeType" is present in group "Desktop Entry", but the type is "Service"'
  'key "Actions" is present in group "Desktop Entry", but the type is "Service"'
)
remaining=$output
for message in "${known[@]}"; do
  remaining=$(grep -vF -- "$message" <<<"$remaining")
done
if [[ -n $remaining ]]; then
  echo "$remaining" >&2
  echo "service menu test: desktop-file-validate finds faults in $menu" >&2
  exit 1
fi
echo "service menu test: $menu draws only the validator's errors for any service menu"
