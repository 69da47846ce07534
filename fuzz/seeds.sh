#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the seed corpora of every fuzz target into OUT/<target>/:
#   the generated seeds (korvel_fuzz_seeds from the fuzz build),
#   the test fixtures of the repository (tests/*/data), sorted by extension,
#   and the shared real YM and AY files when ../shared/fixtures/ym and ay exist.
# Usage: fuzz/seeds.sh BUILD_DIR OUT_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
out=$2
mkdir -p "$out"/{ym,ymk,pls,m3u,score,instrument,bank,ini,m68k,sndh,ay,lha}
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
    *.lzh) add ym "$f"; add lha "$f" ;;
    *) add ym "$f" ;;
  esac
done
shared="$root/../shared/fixtures/ym"
if [ -d "$shared" ]; then
  for f in "$shared"/*.ym "$shared"/*.lzh "$shared"/*.ymk; do
    add ym "$f"
  done
  # The packed ones (a method name at offset 2) seed the unpacker too.
  for f in "$shared"/*.ym; do
    if [ "$(head -c 3 "$f" | tail -c 1)" = "-" ]; then add lha "$f"; fi
  done
fi
# The 68000 core: registers, then memory from address 0 (vectors to 0x400,
# a loop of mixed instructions there).
{
  head -c 64 /dev/zero
  printf '\x00\x00\x80\x00\x27\x00\x04\x00\x00\x00\x00\x00'
  for v in $(seq 0 255); do printf '\x00\x00\x04\x00'; done
  printf '\x70\x05\x52\x80\xd2\x80\xe3\x89\x48\xe7\xc0\xc0\x4c\xdf\x03\x03\x80\xfc\x00\x03\x4e\x40\x60\xe8'
} > "$out/m68k/loop"
# SNDH: the shared real files when present (copied into the seed folder
# only), else a smallest driver: the branches, "SNDH", a TC50 tag, rts.
if [ -d "$root/../shared/fixtures/sndh" ]; then
  for f in "$root"/../shared/fixtures/sndh/*.sndh; do
    add sndh "$f"
  done
fi
printf '\x60\x00\x00\x18\x60\x00\x00\x14\x60\x00\x00\x10SNDHTC50\x00\x00HDNS\x4e\x75' > "$out/sndh/smallest"
# The real AY files, read in place (never kept in the repository).
shared_ay="$root/../shared/fixtures/ay"
if [ -d "$shared_ay" ]; then
  for f in "$shared_ay"/*.ay; do
    add ay "$f"
  done
fi
for t in ym ymk pls m3u score instrument bank ini m68k sndh ay lha; do
  echo "seeds: $t $(ls "$out/$t" | wc -l)"
done
