#!/usr/bin/env bash
# Builds the seed corpora of every fuzz target into OUT/<target>/:
#   the generated seeds (korvel_fuzz_seeds from the fuzz build),
#   the test fixtures of the repository (tests/*/data), sorted by extension,
#   and the shared real YM files when ../shared/fixtures/ym exists.
# Usage: fuzz/seeds.sh BUILD_DIR OUT_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
out=$2
mkdir -p "$out"/{ym,ymk,pls,m3u,score,instrument,bank,ini}
"$build/fuzz/korvel_fuzz_seeds" "$out"

add() {   # add TARGET FILE
  cp -f "$2" "$out/$1/$(basename "$(dirname "$2")")-$(basename "$2")"
}
shopt -s nullglob nocaseglob
for f in "$root"/tests/*/data/*; do
  [ -f "$f" ] || continue
  case "$f" in
    *.sh|*.txt|*.md|*.py|*.tsv) ;;
    *.ymk) tail -c +5 "$f" > "$out/ymk/$(basename "$f")"; add ym "$f" ;;
    *.pls) add pls "$f" ;;
    *.m3u|*.m3u8) add m3u "$f" ;;
    *.sco|*.mco) add score "$f" ;;
    *.ins|*.sns) add instrument "$f" ;;
    *.bnk) add bank "$f" ;;
    *.ini) add ini "$f" ;;
    *) add ym "$f" ;;
  esac
done
shared="$root/../shared/fixtures/ym"
if [ -d "$shared" ]; then
  for f in "$shared"/*.ym "$shared"/*.lzh "$shared"/*.ymk; do
    add ym "$f"
  done
fi
for t in ym ymk pls m3u score instrument bank ini; do
  echo "seeds: $t $(ls "$out/$t" | wc -l)"
done
