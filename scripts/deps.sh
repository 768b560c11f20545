# Debian packages the build needs, and a helper that installs the missing ones.
# Sourced by scripts/run and scripts/test.

BUILD_PACKAGES=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libpugixml-dev libjsoncpp-dev libsqlite3-dev libcurl4-openssl-dev ca-certificates libminizip-dev zlib1g-dev
  libvlc-dev vlc-plugin-base
  libssl-dev libcpp-httplib-dev
)
TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb x11-apps xdotool
  clang libclang-rt-14-dev
  libsndfile1-dev
  curl unzip
)

# ensure_packages NAME...: installs what is missing with apt-get when running as
# root; otherwise prints the one command to run and stops.
ensure_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y --no-install-recommends "${missing[@]}"
  else
    echo "Some packages are missing. Run this, then try again:"
    echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends ${missing[*]}"
    exit 1
  fi
}
