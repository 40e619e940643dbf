#!/usr/bin/env bash
# Formats each manual page as man does and fails on any warning groff gives
# (bad requests, lines it cannot break, unknown escapes), or when a page lacks
# the sections a reader looks for first.
# usage: manual_pages_test.sh PAGE...
set -uo pipefail
failures=0
for page in "$@"; do
    if [[ ! -s $page ]]; then
        echo "FAIL $page: missing or empty"
        failures=$((failures + 1))
        continue
    fi
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    if [[ -n $warnings ]]; then
        printf 'FAIL %s: groff warns:\n%s\n' "$page" "$warnings"
        failures=$((failures + 1))
    fi
    text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null)
    for section in NAME SYNOPSIS DESCRIPTION; do
        if ! grep -q "^$section\$" <<<"$text"; then
            echo "FAIL $page: no $section section"
            failures=$((failures + 1))
        fi
    done
done
((failures == 0)) && echo "ok   $# page(s) without warnings"
exit $((failures != 0))
