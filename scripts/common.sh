# Sourced by the scripts beside it. It moves to the root of the tree.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# install_packages PACKAGE...: installs those that are missing, as root or through sudo.
install_packages() {
  local package missing=() as_root=()
  for package in "$@"; do
    [[ $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) == installed ]] || missing+=("$package")
  done
  ((${#missing[@]} > 0)) || return 0
  ((EUID == 0)) || as_root=(sudo)
  echo "Installing ${missing[*]}"
  # The first run on a new machine waits here for a while: apt's lines show how far it has come.
  "${as_root[@]}" apt-get update -q
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# build PRESET [TARGET...]: sets the machine up, then builds the targets, or everything, in build/PRESET.
build() {
  local preset=$1 packages options=()
  shift
  mapfile -t packages <scripts/packages.txt
  install_packages "${packages[@]}"
  if [[ ${CI:-} == true ]]; then
    options=(-DCORVANE_WERROR=ON)
    # A machine that builds once gains nothing from a cache, which would only take its disk.
    export CCACHE_DISABLE=1
  fi
  cmake --preset "$preset" --log-level=WARNING "${options[@]}" >/dev/null
  cmake --build --preset "$preset" --parallel "$(nproc)" ${1:+--target "$@"}
}
