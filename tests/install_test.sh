#!/bin/sh
# Installs the built tool into a fresh prefix and checks that the program, its manual page and the
# summary's JSON Schema land where users look for them, that the page renders without a warning,
# and that it shows the failure message exactly as the tool prints it, on a line of its own even on
# a narrow terminal.
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/vorndal-filter"
page="$prefix/share/man/man1/vorndal-filter.1"
test -f "$page"
test -f "$prefix/share/vorndal-filter/vorndal-filter-summary.schema.json"
"$prefix/bin/vorndal-filter" --version | grep -q '^vorndal-filter [0-9]'
if ! grep -q '^\.SH EXIT STATUS' "$page"; then echo "no EXIT STATUS section"; exit 1; fi
if ! command -v groff >/dev/null; then
  echo "groff missing: the page was not rendered"
  exit 77
fi
warnings=$(groff -man -ww -z "$page" 2>&1)
if [ -n "$warnings" ]; then echo "$warnings"; exit 1; fi

# Standard input that ends before the first answer is a failure; the message is the line that
# holds text, without its CR and its indent.
message=$(cd "$prefix" && "$prefix/bin/vorndal-filter" </dev/null | tr -d '\r' | grep -v '^ *$' |
  tail -n 1 | sed 's/^ *//') || true
case $message in
  Sorry.*) ;;
  *) echo "no failure message from the tool: '$message'"; exit 1 ;;
esac
if ! groff -man -Tutf8 -P-cbou -rLL=40n "$page" 2>/dev/null | sed 's/^ *//' | grep -qxF -- "$message"; then
  echo "the page does not show on a line of its own: '$message'"
  exit 1
fi
