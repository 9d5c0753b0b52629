#!/usr/bin/env bash
# Makes the two Windows downloads from a ready program folder:
#
#   package.sh FOLDER VERSION OUTDIR ICON
#
#   OUTDIR/rivavaru-VERSION-setup.exe    setup program (NSIS): Program Files, shortcuts, uninstaller
#   OUTDIR/rivavaru-VERSION-windows.zip  one folder rivavaru-VERSION\ laid out as the old program's
#                                        folder, to run from where it is unpacked (or a USB stick),
#                                        with the user's old telvo_data.cds copied in
#
# FOLDER holds rivavaru.exe, rivavaru-data.exe, their DLLs and Qt plugin folders, and the starting
# files from skeleton/. VERSION is numbers and dots (1.30). ICON is the .ico the setup program shows.
# Needs makensis (Debian package nsis) and python3. Exits non-zero, saying why, when anything is
# missing or wrong; it never leaves a half-written download behind under the final name.
set -euo pipefail
export LC_ALL=C.UTF-8

here=$(cd "$(dirname "$0")" && pwd)
die() { echo "package.sh: $*" >&2; exit 1; }

[ $# -eq 4 ] || die "usage: package.sh FOLDER VERSION OUTDIR ICON"
folder=$1 version=$2 outdir=$3 icon=$4

[ -d "$folder" ] || die "program folder not found: $folder"
folder=$(realpath -e -- "$folder")
for f in rivavaru.exe rivavaru-data.exe; do
  [ -f "$folder/$f" ] || die "$folder has no $f (is it the program folder of a Windows build?)"
done
for f in fy.ygq 搜索项.txt 帮助.html 列表管理/空.txt 列表管理/搜索结果.txt; do
  [ -f "$folder/$f" ] || die "$folder has no $f (copy skeleton/ into it)"
done
[ -f "$folder/platforms/qwindows.dll" ] ||
  echo "package.sh: warning: $folder has no platforms/qwindows.dll; Qt programs do not start without it" >&2
[[ $version =~ ^[0-9]+(\.[0-9]+){0,3}$ ]] || die "version must be numbers and dots, like 1.30: '$version'"
[ -f "$icon" ] || die "icon not found: $icon"
[ "$(head -c 4 "$icon" | od -An -tx1 | tr -d ' \n')" = 00000100 ] || die "not a Windows .ico file: $icon"
icon=$(realpath -e -- "$icon")
command -v makensis >/dev/null || die "makensis not found (apt-get install nsis)"
python=$(command -v /usr/bin/python3 || command -v python3) || die "python3 not found (apt-get install python3)"
# A folder the program has run in holds somebody's records: refused before anything is written.
bash "$here/nsis-files.sh" "$folder" /dev/null
mkdir -p -- "$outdir" || die "cannot create $outdir"
outdir=$(realpath -e -- "$outdir")

setup=$outdir/rivavaru-$version-setup.exe
zip=$outdir/rivavaru-$version-windows.zip

# ---- setup program ------------------------------------------------------------------------------
rm -f -- "$setup" "$setup.part"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSOURCE_DIR="$folder" -DOUTPUT="$setup.part" \
  -DICON="$icon" "$here/rivavaru.nsi" || { rm -f -- "$setup.part"; die "makensis failed"; }
mv -- "$setup.part" "$setup"

# ---- zip ----------------------------------------------------------------------------------------
# Written with Python's zipfile: it marks every non-ASCII name as UTF-8 (flag 0x800), which Windows'
# Explorer needs to show 列表管理 instead of mojibake; Debian's Info-ZIP zip 3.0 sets that flag for
# no locale. The update folder is there even when empty, as in the old program's folder.
rm -f -- "$zip" "$zip.part"
"$python" - "$folder" "rivavaru-$version" "$zip.part" <<'EOF' || { rm -f -- "$zip.part"; die "writing the zip failed"; }
import os, sys, zipfile
src, top, out = sys.argv[1:4]
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    z.write(src, top + "/")
    for root, dirs, files in os.walk(src):
        dirs.sort()
        rel = os.path.relpath(root, src)
        base = top if rel == "." else top + "/" + rel.replace(os.sep, "/")
        for d in dirs:
            z.write(os.path.join(root, d), base + "/" + d + "/")
        for f in sorted(files):
            z.write(os.path.join(root, f), base + "/" + f)
    if not os.path.isdir(os.path.join(src, "更新数据")):
        z.mkdir(top + "/更新数据")
# Read back: every name that is not ASCII must carry the UTF-8 flag.
with zipfile.ZipFile(out) as z:
    bad = [i.filename for i in z.infolist() if not i.filename.isascii() and not i.flag_bits & 0x800]
    if bad or z.testzip() is not None:
        sys.exit("names without the UTF-8 flag or a damaged member: %r" % bad)
EOF
mv -- "$zip.part" "$zip"

ls -l -- "$setup" "$zip"
