#!/bin/sh
# Installs the built tool into a fresh prefix and checks that the program and its manual page
# land where users look for them, and that the page renders without a warning.
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/vorndal-filter"
page="$prefix/share/man/man1/vorndal-filter.1"
test -f "$page"
"$prefix/bin/vorndal-filter" --version | grep -q '^vorndal-filter [0-9]'
if ! grep -q '^\.SH EXIT STATUS' "$page"; then echo "no EXIT STATUS section"; exit 1; fi
if command -v groff >/dev/null; then
  warnings=$(groff -man -ww -z "$page" 2>&1)
  if [ -n "$warnings" ]; then echo "$warnings"; exit 1; fi
else
  echo "groff missing: the page was not rendered"
  exit 77
fi
