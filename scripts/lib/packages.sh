# Debian packages for the scripts: source it, then `install_missing PACKAGE...` installs those not
# installed yet (one apt-get update first, only when something is missing), with sudo when not root.
install_missing() {
  local missing=() p sudo=""
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "Installing: ${missing[*]}"
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq || { echo "apt-get update failed: the package lists cannot be had" >&2; return 1; }
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" ||
    { echo "could not install: ${missing[*]}" >&2; return 1; }
}
