#!/usr/bin/env bash
# Runs the program named by $LARKVAULT_MANUAL_PROGRAM with the arguments help2man
# gives. The usage lines that open the programs' help texts ("usage: ..." and the
# lines indented under it) are passed on in the form help2man reads as the
# synopsis ("Usage: ..." then "  or: "), and the lines of an example session each
# as a paragraph of its own, so that the page keeps them apart instead of filling
# them into one; the words pass unchanged (but for the build tree's data folder,
# below), so the page says what --help says.
set -euo pipefail
program=${LARKVAULT_MANUAL_PROGRAM:?names the program whose help is read}
# Bounded, so that a program that starts instead of printing fails the build
# rather than holding it.
output=$(timeout 60 "$program" "$@")
# A help that names a file in the build tree's data folder (the manual) names it
# where the install puts it, which is where the page's reader finds it.
if [[ -n ${LARKVAULT_MANUAL_BUILT_DATA:-} ]]; then
  built=$(realpath -m "$LARKVAULT_MANUAL_BUILT_DATA")/
  output=${output//"$built"/"${LARKVAULT_MANUAL_INSTALLED_DATA:?names the installed data folder}/"}
fi
awk '
  NR == 1 && sub(/^usage: /, "Usage: ") { inUsage = 1; print; next }
  inUsage && /^ +[^ ]/ { sub(/^ +/, "  or: "); print; next }
  { inUsage = 0 }
  /^examples?:$/ { inExample = 1; print; next }
  inExample && /^ / { print; print ""; next }
  { inExample = 0; print }
' <<<"$output"
