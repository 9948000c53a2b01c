#!/bin/sh
# Launches the compile of a precompiled header after removing the previous
# .gch: ccache takes a compile whose -include header has a .gch beside it for
# one that uses that .gch, keys it by the old file and hands the old header
# back, whatever the headers it was made from now say.
out=
prev=
for arg in "$@"; do
  [ "$prev" = "-o" ] && out=$arg
  prev=$arg
done
case "$out" in
  *.gch) rm -f "$out" ;;
esac
exec "$@"
