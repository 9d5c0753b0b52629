#!/usr/bin/env bash
# Checks a rivavaru setup program under Wine, in a fresh 64-bit prefix:
#
#   check_installer.sh SETUP_EXE [FOLDER]
#
#   1. silent install: files in Program Files\rivavaru (with FOLDER: byte for byte what FOLDER
#      holds, and nothing else but uninstall.exe and 更新数据\), shortcuts on the desktop and in the
#      Start menu, the entry in the list of installed programs (64-bit registry)
#   2. the user's files beside the executable (records, an own list, changed search history and
#      password, options, a backup) and in %APPDATA%\rivavaru, then an upgrade over the install: program files renewed,
#      the user's files untouched
#   3. silent uninstall: every program file, shortcut and the entry gone; exactly the user's files
#      left, byte for byte, and %APPDATA%\rivavaru untouched
#   4. install and uninstall again with nothing of the user's beside the executable: the folder goes
#
# The prefix is CHECK_WINEPREFIX (default /tmp/wine-installer-test); it is deleted and made anew.
# Needs wine (64-bit) and python3; no display. Exits non-zero at the first failure, saying what.
set -euo pipefail
export LC_ALL=C.UTF-8

die() { echo "check_installer.sh: FAILED: $*" >&2; exit 1; }
step() { echo "== $*"; }
[ $# -ge 1 ] && [ $# -le 2 ] || { echo "usage: check_installer.sh SETUP_EXE [FOLDER]" >&2; exit 2; }
setup=$(realpath -e -- "$1" 2>/dev/null) || die "setup program not found: $1"
folder=
if [ $# -eq 2 ]; then folder=$(realpath -e -- "$2" 2>/dev/null) || die "program folder not found: $2"; fi
command -v wine >/dev/null || die "wine not found (apt-get install wine)"
python=$(command -v /usr/bin/python3 || command -v python3) || die "python3 not found"

prefix=${CHECK_WINEPREFIX:-/tmp/wine-installer-test}
if [ -e "$prefix" ]; then
  # Only ever delete what is recognisably a Wine prefix (or nothing at all).
  [ -f "$prefix/system.reg" ] || [ -z "$(ls -A "$prefix")" ] ||
    die "$prefix exists and is not a Wine prefix; not deleting it"
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  rm -rf -- "$prefix"
fi
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

step "new Wine prefix $prefix"
wineboot -i >/dev/null 2>&1 || die "wineboot failed"
wineserver -w
c=$prefix/drive_c
inst="$c/Program Files/rivavaru"
user_dir=$(find "$c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n1)
[ -n "$user_dir" ] || die "no user folder in $c/users"
appdata="$user_dir/AppData/Roaming/rivavaru"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\rivavaru'

run_setup() {
  local rc=0
  wine "$setup" /S >/dev/null 2>&1 || rc=$?
  wineserver -w
  [ $rc -eq 0 ] || die "setup /S exited with $rc"
}

run_uninstaller() {
  [ -f "$inst/uninstall.exe" ] || die "no uninstall.exe in $inst"
  local rc=0
  wine 'C:\Program Files\rivavaru\uninstall.exe' /S >/dev/null 2>&1 || rc=$?
  # The uninstaller copies itself away and returns at once; its copy does the work.
  wineserver -w
  [ $rc -eq 0 ] || die "uninstall.exe /S exited with $rc"
}

# The shortcuts, wherever this Wine puts the all-users and the per-user ones.
shortcuts() {
  find "$c/users" "$c/ProgramData" -iname 'rivavaru*.lnk' 2>/dev/null | sort
}

# The entry in the list of programs as NAME=VALUE lines (UTF-8), empty when there is none.
registry_entry() {
  rm -f "$c/rivavaru-key.reg"
  wine reg export "$key" 'C:\rivavaru-key.reg' /reg:64 /y >/dev/null 2>&1 || return 0
  "$python" - "$c/rivavaru-key.reg" <<'EOF'
import sys
text = open(sys.argv[1], encoding="utf-16").read()
for line in text.splitlines():
    if line.startswith('"') and '=' in line:
        name, value = line.split("=", 1)
        print(name.strip('"') + "=" + value)
EOF
  rm -f "$c/rivavaru-key.reg"
}

# Relative names of the files under a folder, sorted.
files_under() { (cd "$1" && find . -type f -printf '%P\n' | sort); }

check_program_files() {
  for f in rivavaru.exe rivavaru-data.exe uninstall.exe 帮助.html fy.ygq 搜索项.txt 列表管理/空.txt 列表管理/搜索结果.txt; do
    [ -f "$inst/$f" ] || die "not installed: $inst/$f"
  done
  [ -d "$inst/更新数据" ] || die "not installed: $inst/更新数据/"
  if [ -n "$folder" ]; then
    local f user_list
    user_list=$(printf '%s\n' "${user_files[@]}")
    while IFS= read -r f; do
      grep -qxF -- "$f" <<<"$user_list" && continue   # the user's by now
      cmp -s "$folder/$f" "$inst/$f" || die "installed $f differs from $folder/$f (or is missing)"
    done < <(files_under "$folder")
    while IFS= read -r f; do
      [ "$f" = uninstall.exe ] && continue
      grep -qxF -- "$f" <<<"$user_list" && continue
      [ -f "$folder/$f" ] || die "installed file that $folder does not have: $f"
    done < <(files_under "$inst")
  fi
}

check_registry_entry() {
  local entry
  entry=$(registry_entry)
  [ -n "$entry" ] || die "no $key in the 64-bit registry"
  expect() {
    grep -qxF -- "$1" <<<"$entry" || die "registry: expected $1; the entry is:"$'\n'"$entry"
  }
  expect_like() {
    grep -qx -- "$1" <<<"$entry" || die "registry: expected a value like $1; the entry is:"$'\n'"$entry"
  }
  expect_like 'DisplayName="rivavaru.*"'
  expect_like 'DisplayVersion="[0-9][0-9.]*"'
  expect 'Publisher="rivavaru"'
  expect_like 'DisplayIcon="C:\\\\Program Files\\\\rivavaru\\\\rivavaru.exe.*"'
  expect 'UninstallString="\"C:\\Program Files\\rivavaru\\uninstall.exe\""'
  expect 'QuietUninstallString="\"C:\\Program Files\\rivavaru\\uninstall.exe\" /S"'
  expect 'InstallLocation="C:\\Program Files\\rivavaru"'
  expect_like 'EstimatedSize=dword:0*[1-9a-f][0-9a-f]*'
  expect 'NoModify=dword:00000001'
  expect 'NoRepair=dword:00000001'
  echo "$entry" | sed 's/^/   /'
}

check_shortcuts() {
  local links desktop=0 menu=0
  links=$(shortcuts)
  while IFS= read -r l; do
    [ -n "$l" ] || continue
    case "$l" in
      */Desktop/*) desktop=1 ;;
      */Start\ Menu/*) menu=1 ;;
    esac
    "$python" -c 'import sys; sys.exit(0 if "rivavaru.exe".encode("utf-16-le") in open(sys.argv[1], "rb").read() else 1)' "$l" ||
      die "shortcut does not lead to rivavaru.exe: $l"
    echo "   ${l#"$c/"}"
  done <<<"$links"
  [ $desktop -eq 1 ] || die "no desktop shortcut; found: ${links:-none}"
  [ $menu -eq 1 ] || die "no Start menu shortcut; found: ${links:-none}"
}

user_files=()
step "install: wine $(basename "$setup") /S"
run_setup
check_program_files
step "shortcuts"
check_shortcuts
step "list of installed programs"
check_registry_entry

step "the user's files beside the executable and in %APPDATA%\\rivavaru"
head -c 4096 /dev/urandom > "$inst/telvo_data.cds"
printf '\xd5\xc5\xc8\xfd\r\n\xc0\xee\xcb\xc4\r\n' > "$inst/列表管理/客户.txt"   # GBK, as lists are kept
printf '[option]\r\n' > "$inst/选项.ini"
printf '\xc0\xee\r\n' > "$inst/搜索项.txt"                                # search history, no longer as shipped
# A changed password: the same length as the shipped file, other bytes.
"$python" -c 'import sys; p = sys.argv[1]; b = bytearray(open(p, "rb").read() or b"x"); b[0] ^= 0x55; open(p, "wb").write(b)' "$inst/fy.ygq"
mkdir -p "$inst/备份"
head -c 2048 /dev/urandom > "$inst/备份/telvo_data-20240101-120000.cds"
user_files=(telvo_data.cds 列表管理/客户.txt 选项.ini 搜索项.txt fy.ygq 备份/telvo_data-20240101-120000.cds)
mkdir -p "$appdata/列表管理"
head -c 4096 /dev/urandom > "$appdata/telvo_data.cds"
printf 'x\r\n' > "$appdata/列表管理/客户.txt"
sums=$(cd "$inst" && sha256sum -- "${user_files[@]}")
appdata_sums=$(cd "$appdata" && find . -type f -print0 | sort -z | xargs -0 sha256sum)
# A program file that an older version had differently: the upgrade must renew it.
printf 'older help\n' > "$inst/帮助.html"

step "upgrade: wine $(basename "$setup") /S over the install"
run_setup
check_program_files
! grep -qx 'older help' "$inst/帮助.html" || die "upgrade did not renew 帮助.html"
(cd "$inst" && sha256sum --quiet -c <<<"$sums") || die "upgrade changed the user's files beside the executable"
check_shortcuts >/dev/null
check_registry_entry >/dev/null

step "uninstall: wine uninstall.exe /S"
run_uninstaller
left=$(files_under "$inst")
expected=$(printf '%s\n' "${user_files[@]}" | sort)
[ "$left" = "$expected" ] ||
  die "after uninstalling, the folder should hold exactly the user's files:"$'\n'"$expected"$'\n'"but holds:"$'\n'"$left"
(cd "$inst" && sha256sum --quiet -c <<<"$sums") || die "the uninstaller changed the user's files"
[ "$(cd "$appdata" && find . -type f -print0 | sort -z | xargs -0 sha256sum)" = "$appdata_sums" ] ||
  die "the uninstaller touched %APPDATA%\\rivavaru"
[ -z "$(shortcuts)" ] || die "shortcuts left after uninstalling: $(shortcuts)"
[ -z "$(registry_entry)" ] || die "the entry in the list of programs is still there after uninstalling"
printf '   kept: %s\n' "${user_files[@]}"

step "install and uninstall with nothing of the user's beside the executable"
rm -rf -- "$inst"
user_files=()
run_setup
check_program_files
run_uninstaller
[ ! -e "$inst" ] || die "the uninstaller left $inst although nothing of the user's was in it: $(files_under "$inst")"
[ "$(cd "$appdata" && find . -type f -print0 | sort -z | xargs -0 sha256sum)" = "$appdata_sums" ] ||
  die "the uninstaller touched %APPDATA%\\rivavaru"
[ -z "$(shortcuts)" ] || die "shortcuts left after uninstalling: $(shortcuts)"

echo "check_installer.sh: all checks passed for $(basename "$setup")"
