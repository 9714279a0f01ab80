#!/bin/bash
# Installs what building and testing QUEN needs ("bench" as argument: also what the
# benchmarks need). As root it runs apt-get; otherwise it prints the apt-get line to run and
# fails.
set -euo pipefail

# clang and its runtime for the fuzz targets; the archivers that make and list the archive
# tests' fixtures (and the fuzz targets' seeds), and the host tools of the archiver adapters
# (README, "Archivers"); less is the pager of the Shift-JIS text in a real terminal;
# mkfs.fat and mtools make the disk-image tests' fixtures, chattr (e2fsprogs) makes an image
# file read-only for root; libarchive reads tars, 7z, ISO 9660, cpio, RAR and CAB archives (in
# QUEN and in hostarc), and xz, bzip2, zstd, 7zip, xorriso, cpio and gcab make their fixtures.
packages=(cmake ninja-build g++ clang libclang-rt-dev libgtest-dev tmux python3 zip unzip jlha-utils lhasa arj arc
    unar tar gzip findutils sensible-utils less dosfstools mtools e2fsprogs
    pkg-config libarchive-dev xz-utils bzip2 zstd 7zip xorriso cpio gcab)
# nnn is the peer whose first screen the first-screen benchmark times.
[ "${1:-}" = bench ] && packages+=(libbenchmark-dev nnn)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}"
else
    echo "Missing packages. Run:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
fi
