#!/usr/bin/env bash
# Installs the built program the way a system does and starts it as a user would.
#
#   tests/install_test.sh BUILD_DIR
#
# 1. `cmake --install` into a temporary DESTDIR under /usr: the layout (executables in bin/, the
#    skeleton in share/rivavaru/, desktop entry, AppStream metadata, icons of the sizes their folders
#    name), the desktop entry and the metadata validated, and the names that tie them together.
# 2. The installed program started on the offscreen platform from that prefix made read-only, with
#    an empty HOME: it must come up on ~/.local/share/rivavaru holding the shipped files, close
#    cleanly, and leave the prefix untouched (run as root the prefix is writable all the same, and
#    /usr/bin must still not become a program directory).
# 3. `cpack -G DEB`: the package holds exactly what the install laid out, for /usr, owned by root,
#    and states its dependencies; where apt knows Debian's packages, they must all be found.
set -euo pipefail

build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
id=io.github.rivavaru.rivavaru
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

work=$(mktemp -d)
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill -KILL "$program_pid" 2>/dev/null
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# ---- 1. the layout -------------------------------------------------------------------------------
root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr > "$work/install.log" 2>&1 ||
  { cat "$work/install.log"; echo "FAIL: cmake --install"; exit 1; }

sizes=(16 22 24 32 48 64 128 256)
{
  echo usr/bin/rivavaru
  echo usr/bin/rivavaru-data
  echo "usr/share/applications/$id.desktop"
  echo "usr/share/metainfo/$id.metainfo.xml"
  echo "usr/share/icons/hicolor/scalable/apps/$id.svg"
  for size in "${sizes[@]}"; do echo "usr/share/icons/hicolor/${size}x${size}/apps/$id.png"; done
  (cd "$source_dir/skeleton" && find . -type f | sed 's|^\./|usr/share/rivavaru/|')
} | LC_ALL=C sort > "$work/expected.txt"
(cd "$root" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) > "$work/installed.txt"
if ! diff -u "$work/expected.txt" "$work/installed.txt" > "$work/layout.diff"; then
  fail "the install does not lay out the expected files (- expected, + installed):"
  cat "$work/layout.diff"
fi
for exe in rivavaru rivavaru-data; do
  [ -x "$root/usr/bin/$exe" ] || fail "usr/bin/$exe is not executable"
done

# A PNG's width and height are the big-endian words at bytes 16 and 20.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $3 * 256 + $4, $7 * 256 + $8 }'; }
for size in "${sizes[@]}"; do
  png=$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png
  [ -f "$png" ] || continue
  got=$(png_size "$png")
  [ "$got" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $got"
done

desktop=$root/usr/share/applications/$id.desktop
metainfo=$root/usr/share/metainfo/$id.metainfo.xml
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
appstreamcli validate --no-net --pedantic "$metainfo" > "$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log"; fail "appstreamcli rejects the metadata"; }

entry() { sed -n "s/^$1=//p" "$desktop"; }
for key in 'Name' 'Name\[zh_CN\]' 'Comment' 'Comment\[zh_CN\]'; do
  [ -n "$(entry "$key")" ] || fail "the desktop entry has no $key"
done
[[ ";$(entry Categories)" == *";Office;"* ]] || fail "the desktop entry is not in the Office category"
[ "$(entry Icon)" = "$id" ] || fail "the desktop entry's icon $(entry Icon) is not the installed $id"
exec_line=$(entry Exec)
[ -x "$root/usr/bin/${exec_line%% *}" ] || fail "the desktop entry starts ${exec_line%% *}, not an installed program"
xml() { sed -n "s|.*<$1[^>]*>\(.*\)</$1>.*|\1|p" "$metainfo" | head -n 1; }
[ "$(xml id)" = "$id" ] || fail "the metadata's id is $(xml id)"
[ "$(xml launchable)" = "$id.desktop" ] || fail "the metadata launches $(xml launchable)"
[ "$(xml icon)" = "$id" ] || fail "the metadata's icon is $(xml icon)"
newest=$(sed -n 's|.*<release version="\([^"]*\)".*|\1|p' "$metainfo" | head -n 1)
[ "$newest" = "$version" ] || fail "the metadata's newest release is $newest, the program's version $version"

# ---- 2. the first start from a read-only system-wide install -------------------------------------
shipped=$root/usr/share/rivavaru
# A shipped list the program never makes by itself: only a copy from share/rivavaru brings it.
printf '%s\r\n' zhangsan > "$shipped/列表管理/示例.txt"
chmod -R a-w "$root"
snapshot() { (cd "$root" && find . -printf '%p %s %T@ %m\n' | LC_ALL=C sort); }
snapshot > "$work/before.txt"

home=$work/home
mkdir -p "$home"
per_user=$home/.local/share/rivavaru

# start_program LOG COMMAND...; wait_ready PID [TRIES]: the program is up once it says so.
source "$(dirname "$0")/lib/program.sh"
export RIVAVARU_READY_FILE=$work/ready

start_installed() {
  start_program "$work/program.log" \
    env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" QT_QPA_PLATFORM=offscreen \
    "$root/usr/bin/rivavaru"
}

start_installed
if ! wait_ready "$program_pid" 1500; then
  fail "the installed program did not come up"
  cat "$work/program.log"
else
  for f in fy.ygq 搜索项.txt 列表管理/空.txt 列表管理/搜索结果.txt 列表管理/示例.txt; do
    if [ ! -f "$per_user/$f" ]; then
      fail "the per-user folder lacks the shipped $f"
    elif ! cmp -s "$shipped/$f" "$per_user/$f"; then
      fail "the per-user folder's $f is not the shipped one"
    elif [ $(( 8#$(stat -c %a "$per_user/$f") & 8#200 )) -eq 0 ]; then
      fail "the per-user folder's $f cannot be written by its owner"
    fi
  done
  [ -d "$per_user/更新数据" ] || fail "the per-user folder has no update folder"
  [ -e "$per_user/.rivavaru.lock" ] || fail "the program does not hold its lock in the per-user folder"
  kill -TERM "$program_pid"
  wait "$program_pid" || fail "the installed program's close failed: $(cat "$work/program.log")"
  program_pid=""
  # The close wrote the (empty) store where the user's files now live; the installed tool reads it.
  "$root/usr/bin/rivavaru-data" dump "$per_user/telvo_data.cds" > /dev/null 2> "$work/dump.err" ||
    fail "no readable data file in the per-user folder after the close: $(cat "$work/dump.err")"
fi

# The second start finds its folder as it left it.
start_installed
if ! wait_ready "$program_pid" 1500; then
  fail "the installed program did not come up a second time"
  cat "$work/program.log"
else
  kill -TERM "$program_pid"
  wait "$program_pid" || fail "the second close failed: $(cat "$work/program.log")"
  program_pid=""
fi

snapshot > "$work/after.txt"
diff -u "$work/before.txt" "$work/after.txt" > "$work/prefix.diff" ||
  { fail "the program changed the installed prefix:"; cat "$work/prefix.diff"; }

# ---- 3. the Debian package -----------------------------------------------------------------------
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" > "$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  fail "cpack -G DEB"
else
  deb=$(find "$work/deb" -maxdepth 1 -name "rivavaru_${version}_*.deb" | head -n 1)
  if [ -z "$deb" ]; then
    fail "cpack made no rivavaru_${version}_*.deb: $(ls "$work/deb")"
  else
    field() { dpkg-deb -f "$deb" "$1"; }
    [ "$(field Package)" = rivavaru ] || fail "the package is called $(field Package)"
    [ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "the package is for $(field Architecture)"
    # A dependency is a package name at the start of a comma-separated item.
    states() { [[ ", $(field "$1")" =~ ,\ $2([\ ,]|$) ]]; }
    for p in libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins fonts-wqy-microhei; do
      states Depends "$p" || fail "the package does not depend on $p: $(field Depends)"
    done
    for p in fcitx5-frontend-qt6 qt6-translations-l10n; do
      states Recommends "$p" || fail "the package does not recommend $p: $(field Recommends)"
    done

    dpkg-deb -c "$deb" > "$work/contents.txt"
    awk '$1 ~ /^-/ { sub(/^\.\//, "", $6); print $6 }' "$work/contents.txt" | LC_ALL=C sort > "$work/packaged.txt"
    diff -u "$work/installed.txt" "$work/packaged.txt" > "$work/package.diff" ||
      { fail "the package does not hold what the install lays out (- installed, + packaged):"; cat "$work/package.diff"; }
    awk '$2 != "root/root" { print }' "$work/contents.txt" > "$work/owners.txt"
    [ ! -s "$work/owners.txt" ] || { fail "the package holds files not owned by root:"; cat "$work/owners.txt"; }
    grep -E '\./usr/bin/rivavaru(-data)?$' "$work/contents.txt" | grep -qv '^-rwxr-xr-x' &&
      fail "the packaged executables are not mode 755"

    # Every stated dependency resolves against Debian's archive, where this machine knows it.
    if [[ "$(apt-cache policy libqt6widgets6 2>/dev/null)" == *"Candidate: "[0-9]* ]]; then
      apt-get install --simulate --no-install-recommends "$deb" > "$work/apt.log" 2>&1 ||
        { cat "$work/apt.log"; fail "apt cannot install the package"; }
    else
      echo "note: apt knows no Debian packages here; the dependencies were not resolved"
    fi
  fi
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures checks failed"
  exit 1
fi
echo "installed layout, first start from a read-only prefix and Debian package: all checks passed"
