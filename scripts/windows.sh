#!/usr/bin/env bash
# Builds rivavaru for Windows on Debian 12 with the MinGW-w64 cross compiler.
#
#   bash scripts/windows.sh [toolchain]
#
# What Windows needs that Debian does not package (Qt for Windows with ICU, so that GB18030 text
# converts there as it does here; GoogleTest and libxlsxwriter for Windows) is built from Debian's
# own source packages into a cache outside the tree, one folder per set of versions, so that only
# the first run takes long (about an hour on two cores) and later runs reuse it. With the argument
# "toolchain" it stops there. Then it cross-builds the program, its data tool and every test into
# build-windows/, and runs the tests under Wine on a virtual display.
#
# The cache is $RIVAVARU_WINDOWS_CACHE, or ~/.cache/rivavaru-windows. The Linux build folder
# build/ is never touched; the Windows build goes to build-windows/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
cache=${RIVAVARU_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/rivavaru-windows}
jobs=$(nproc)
# Raised whenever the recipes below change in a way that changes what they build.
recipe=1

say() { printf '==> %s\n' "$*"; }
fail() {
  printf 'windows.sh: %s\n' "$*" >&2
  exit 1
}

# ---- packages ---------------------------------------------------------------------------------
packages=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev mingw-w64-tools wine wine64 nsis ninja-build
          cmake pkg-config qt6-base-dev qt6-base-dev-tools qt6-translations-l10n googletest dpkg-dev xvfb xauth
          python3)
source "$root/scripts/lib/packages.sh"
install_missing "${packages[@]}" || fail "the packages above cannot be had"

cc=x86_64-w64-mingw32-gcc-posix
cxx=x86_64-w64-mingw32-g++-posix

# ---- sources ----------------------------------------------------------------------------------
# Debian's source packages, through a private apt configuration whose entries are the machine's
# own, turned into deb-src: nothing of the machine's apt set-up changes.
aptdir=$cache/apt
apt_opts=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$aptdir/sources.list.d"
          -o "Dir::State::Lists=$aptdir/lists" -o "Dir::Cache=$aptdir/cache")
# apt downloads as a user of its own, who cannot write into root's cache.
if [ "$(id -u)" -eq 0 ]; then apt_opts+=(-o "APT::Sandbox::User=root"); fi
prepare_source_lists() {
  # Once a run, though look-ups run in subshells: the lists stay fresh for the run that got them.
  [ -f "$aptdir/updated-$$" ] && return
  mkdir -p "$aptdir/sources.list.d" "$aptdir/lists/partial" "$aptdir/cache/archives/partial"
  local found=0
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    sed 's/^Types:.*/Types: deb-src/' "$f" > "$aptdir/sources.list.d/$(basename "$f")"
    found=1
  done
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > "$aptdir/sources.list.d/main.list" || true
    [ -s "$aptdir/sources.list.d/main.list" ] && found=1
  fi
  [ "$found" = 1 ] || fail "no apt sources on this machine to take Debian's source packages from"
  apt-get "${apt_opts[@]}" update -qq || fail "the source package lists cannot be had"
  rm -f "$aptdir"/updated-*
  touch "$aptdir/updated-$$"
}

# source_version NAME: the version of Debian's source package NAME that would be fetched.
source_version() {
  prepare_source_lists
  apt-cache "${apt_opts[@]}" showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2; exit}'
}

# unpacked_source NAME VERSION: unpacks the source package into the cache once; prints its folder.
unpacked_source() {
  local name=$1 version=$2 dir=$cache/src/$1-$2
  if [ ! -f "$dir/.unpacked" ]; then
    prepare_source_lists
    rm -rf "$dir" "$cache/src/download-$name"
    mkdir -p "$cache/src/download-$name"
    (cd "$cache/src/download-$name" &&
      apt-get "${apt_opts[@]}" source --download-only -qq "$name=$version" >&2) ||
      fail "Debian's source package $name $version cannot be had"
    dpkg-source --no-check -x "$cache/src/download-$name/"*.dsc "$dir" >&2 || fail "cannot unpack $name"
    rm -rf "$cache/src/download-$name"
    touch "$dir/.unpacked"
  fi
  printf '%s\n' "$dir"
}

mkdir -p "$cache"
icu_version=$(source_version icu)
qt_version=$(source_version qt6-base)
xlsx_version=$(source_version libxlsxwriter)
gtest_version=$(dpkg-query -W -f='${Version}' googletest)
[ -n "$icu_version" ] && [ -n "$qt_version" ] && [ -n "$xlsx_version" ] ||
  fail "Debian's source packages icu, qt6-base and libxlsxwriter are not all listed"
# One folder per set of versions and recipes.
key=r$recipe-qt$qt_version-icu$icu_version-xlsx$xlsx_version-gtest$gtest_version
key=${key//[^A-Za-z0-9.+_-]/_}
prefix=$cache/$key
mkdir -p "$prefix"
say "Windows toolchain in $prefix"

# ---- the MinGW toolchain file the builds share --------------------------------------------------
toolchain=$prefix/mingw.cmake
cat > "$toolchain.new" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $cc)
set(CMAKE_CXX_COMPILER $cxx)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 $prefix)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
if cmp -s "$toolchain.new" "$toolchain"; then rm "$toolchain.new"; else mv "$toolchain.new" "$toolchain"; fi

# ---- ICU ----------------------------------------------------------------------------------------
# Qt on Windows knows GB18030 only through ICU. ICU cross-builds against a native build of itself,
# which makes its data.
if [ ! -f "$prefix/.icu-done" ]; then
  src=$(unpacked_source icu "$icu_version")
  work=$cache/work/icu-$icu_version
  rm -rf "$work"
  mkdir -p "$work/native" "$work/windows"
  say "Building ICU $icu_version for this machine (for its tools), then for Windows"
  (cd "$work/native" && "$src/source/runConfigureICU" Linux --disable-tests --disable-samples > configure.log &&
    make -j"$jobs" > make.log 2>&1) || fail "the native ICU build failed; see $work/native"
  (cd "$work/windows" &&
    "$src/source/configure" --host=x86_64-w64-mingw32 --with-cross-build="$work/native" --disable-tests \
      --disable-samples --prefix="$prefix" CC="$cc" CXX="$cxx" > configure.log &&
    make -j"$jobs" > make.log 2>&1 && make install > install.log 2>&1) ||
    fail "the Windows ICU build failed; see $work/windows"
  rm -rf "$work"
  touch "$prefix/.icu-done"
fi

# ---- Qt (qtbase) --------------------------------------------------------------------------------
# The modules the program uses, with Debian's own Qt tools (moc, rcc, uic) as host tools, which are
# the same version. Debian's tarball has no wintab, so no tablet events; the Windows platform
# plugin does not build without OpenGL, so OpenGL stays.
if [ ! -f "$prefix/.qt-done" ]; then
  src=$(unpacked_source qt6-base "$qt_version")
  work=$cache/work/qt-$qt_version
  rm -rf "$work"
  mkdir -p "$work"
  say "Configuring Qt $qt_version for Windows"
  cmake -S "$src" -B "$work" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_opengl=ON -DFEATURE_icu=ON -DICU_ROOT="$prefix" \
    -DINPUT_icu=yes > "$work/configure.log" 2>&1 || fail "configuring Qt failed; see $work/configure.log"
  grep -qE 'ICU \.+ yes' "$work/config.summary" || fail "Qt was configured without ICU; see $work/config.summary"
  say "Building Qt $qt_version for Windows (the longest step)"
  cmake --build "$work" -j"$jobs" > "$work/build.log" 2>&1 || fail "building Qt failed; see $work/build.log"
  cmake --install "$work" > "$work/install.log" 2>&1 || fail "installing Qt failed; see $work/install.log"
  rm -rf "$work"
  touch "$prefix/.qt-done"
fi

# ---- GoogleTest and libxlsxwriter ------------------------------------------------------------------
if [ ! -f "$prefix/.gtest-done" ]; then
  work=$cache/work/gtest
  rm -rf "$work"
  say "Building GoogleTest $gtest_version for Windows"
  cmake -S /usr/src/googletest -B "$work" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
    -Dgtest_disable_pthreads=OFF > /dev/null || fail "configuring GoogleTest failed"
  cmake --build "$work" -j"$jobs" > /dev/null && cmake --install "$work" > /dev/null || fail "building GoogleTest failed"
  rm -rf "$work"
  touch "$prefix/.gtest-done"
fi
if [ ! -f "$prefix/.xlsxwriter-done" ]; then
  src=$(unpacked_source libxlsxwriter "$xlsx_version")
  work=$cache/work/xlsxwriter
  rm -rf "$work"
  say "Building libxlsxwriter $xlsx_version for Windows"
  cmake -S "$src" -B "$work" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DUSE_SYSTEM_MINIZIP=OFF -DBUILD_TESTS=OFF \
    -DBUILD_EXAMPLES=OFF > "$cache/xlsxwriter-configure.log" 2>&1 ||
    fail "configuring libxlsxwriter failed; see $cache/xlsxwriter-configure.log"
  cmake --build "$work" -j"$jobs" > /dev/null && cmake --install "$work" > /dev/null || fail "building libxlsxwriter failed"
  rm -rf "$work"
  touch "$prefix/.xlsxwriter-done"
fi
say "Windows toolchain ready: $prefix"
[ "${1:-}" = toolchain ] && exit 0

# ---- running Windows programs -----------------------------------------------------------------
# Wine in a prefix of the project's own, finding Qt's, ICU's and the compiler's DLLs and Qt's
# plugins where they were built; CTest runs every test program through this.
winpath() { printf 'Z:%s' "${1//\//\\}"; }
wineprefix=${RIVAVARU_WINEPREFIX:-$cache/wineprefix}
runtime_dirs=("$prefix/bin" "$(dirname "$($cxx -print-file-name=libstdc++-6.dll)")" /usr/x86_64-w64-mingw32/lib)
winepath_value=""
for d in "${runtime_dirs[@]}"; do winepath_value+="$(winpath "$d");"; done
runner=$prefix/run-under-wine.sh
{
  echo '#!/bin/sh'
  echo '# Runs a Windows program of the build under Wine (written by scripts/windows.sh).'
  echo "export WINEPREFIX='$wineprefix'"
  echo 'export WINEDEBUG=-all'
  echo "export WINEPATH='$winepath_value'"
  echo "export QT_PLUGIN_PATH='$(winpath "$prefix/plugins")'"
  echo 'exec wine "$@"'
} > "$runner"
chmod +x "$runner"
if [ ! -f "$wineprefix/.ready" ]; then
  say "Making the Wine prefix (once)"
  WINEPREFIX=$wineprefix WINEDEBUG=-all wineboot -i > /dev/null 2>&1 || fail "Wine cannot make its prefix"
  touch "$wineprefix/.ready"
fi

# ---- the program --------------------------------------------------------------------------------
build=$root/build-windows
say "Building rivavaru for Windows in build-windows/"
PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH='' \
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DRIVAVARU_BUILD_TESTS=ON -DRIVAVARU_WERROR=ON \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$runner" -DCMAKE_PREFIX_PATH="$prefix" > "$cache/configure.log" 2>&1 ||
  fail "configuring the Windows build failed; see $cache/configure.log"
if ! cmake --build "$build" -j"$jobs" > "$cache/build.log" 2>&1; then
  grep -m 20 -E 'error|Error' "$cache/build.log" >&2 || true
  fail "the Windows build failed; see $cache/build.log"
fi

# ---- the program folder ----------------------------------------------------------------------------
# What a user runs: the executables, the DLLs they load (found by reading their import tables, so
# nothing is guessed), Qt's plugins, Qt's Chinese texts and the shipped files.
version=$(sed -n 's/^project(rivavaru VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
folder=$build/package/rivavaru-$version
rm -rf "$build/package"
mkdir -p "$folder"
cp "$build/bin/rivavaru.exe" "$build/bin/rivavaru-data.exe" "$folder/"
cp -r "$root/skeleton/." "$folder/"
mkdir -p "$folder/更新数据"
for plugins in platforms styles imageformats printsupport; do
  [ -d "$prefix/plugins/$plugins" ] || continue
  mkdir -p "$folder/$plugins"
  cp "$prefix/plugins/$plugins/"*.dll "$folder/$plugins/"
done
if [ -f /usr/share/qt6/translations/qtbase_zh_CN.qm ]; then
  mkdir -p "$folder/translations"
  cp /usr/share/qt6/translations/qtbase_zh_CN.qm "$folder/translations/"
fi
# The DLLs of every executable and plugin there, and theirs, from the toolchain; the system's own
# (KERNEL32, USER32, ...) are not among them and stay out.
dll_search=("$prefix/bin" "$prefix/lib" "${runtime_dirs[@]}")
pending=$(find "$folder" -iname '*.exe' -o -iname '*.dll')
while [ -n "$pending" ]; do
  next=""
  for binary in $pending; do
    for dll in $(x86_64-w64-mingw32-objdump -p "$binary" | sed -n 's/^\s*DLL Name: //p'); do
      [ -e "$folder/$dll" ] && continue
      for d in "${dll_search[@]}"; do
        if [ -f "$d/$dll" ]; then
          cp "$d/$dll" "$folder/"
          next+=" $folder/$dll"
          break
        fi
      done
    done
  done
  pending=$next
done
say "Program folder: $folder"

# ---- the setup program and the zip ------------------------------------------------------------------
bash "$root/packaging/windows/package.sh" "$folder" "$version" "$build/dist" "$root/packaging/icons/rivavaru.ico" ||
  fail "packaging failed"
say "Packages in build-windows/dist/"
say "Checking the setup program under Wine: install, upgrade, uninstall"
bash "$root/packaging/windows/check_installer.sh" "$build/dist/rivavaru-$version-setup.exe" "$folder" ||
  fail "the setup program failed its check"

# ---- the tests, under Wine ------------------------------------------------------------------------
say "Running the tests under Wine"
xvfb-run -a -s '-screen 0 1280x800x24' ctest --test-dir "$build" -j"$jobs" --timeout 600 --output-on-failure
