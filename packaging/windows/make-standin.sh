#!/usr/bin/env bash
# Lays out a stand-in program folder, as the Windows build will: two small executables with the
# program's icon, the MinGW runtime DLLs, Qt-like plugin folders and the starting files from
# skeleton/. For trying the setup program and the zip before a real Windows build exists.
#
#   make-standin.sh FOLDER        (FOLDER must not exist yet)
set -euo pipefail
export LC_ALL=C.UTF-8
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
die() { echo "make-standin.sh: $*" >&2; exit 1; }
[ $# -eq 1 ] || die "usage: make-standin.sh FOLDER"
out=$1
[ ! -e "$out" ] || die "$out exists already"
command -v x86_64-w64-mingw32-g++-posix >/dev/null || die "needs g++-mingw-w64-x86-64-posix"

icon=$root/packaging/icons/rivavaru.ico
[ -f "$icon" ] || die "no icon at $icon"

build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
cp "$here/standin/standin.cpp" "$here/standin/standin.rc" "$icon" "$build/"
x86_64-w64-mingw32-windres "$build/standin.rc" -O coff -o "$build/standin.res"
x86_64-w64-mingw32-g++-posix -municode -O2 -o "$build/standin.exe" "$build/standin.cpp" "$build/standin.res"

mkdir -p "$out"/{platforms,styles,printsupport,imageformats,translations,更新数据}
cp "$build/standin.exe" "$out/rivavaru.exe"
cp "$build/standin.exe" "$out/rivavaru-data.exe"
gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
for dll in "$gcc_dir/libstdc++-6.dll" "$gcc_dir/libgcc_s_seh-1.dll" /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll; do
  [ -f "$dll" ] || die "no $dll"
  cp "$dll" "$out/"
done
# Plugin stand-ins: any DLL will do for installing; the names are those of a Qt 6 deployment.
cp /usr/x86_64-w64-mingw32/lib/zlib1.dll "$out/platforms/qwindows.dll"
cp /usr/x86_64-w64-mingw32/lib/zlib1.dll "$out/styles/qwindowsvistastyle.dll"
cp /usr/x86_64-w64-mingw32/lib/zlib1.dll "$out/printsupport/windowsprintersupport.dll"
cp /usr/x86_64-w64-mingw32/lib/zlib1.dll "$out/imageformats/qico.dll"
printf 'stand-in translation\n' > "$out/translations/qt_zh_CN.qm"
cp -r "$root/skeleton/." "$out/"
echo "$out"
