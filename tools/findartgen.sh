# Sourced by the media scripts: find_artgen SCRIPT [PATH] sets $artgen to PATH or,
# without one, to the first built build/*/tools/artgen of the repository $repo,
# and ends the script with a message when there is none.
find_artgen() {
  artgen="${2:-}"
  if [ -z "$artgen" ]; then
    for candidate in "$repo"/build/*/tools/artgen; do
      if [ -x "$candidate" ]; then artgen="$candidate"; break; fi
    done
  fi
  if [ -z "$artgen" ] || [ ! -x "$artgen" ]; then
    echo "$1: build artgen first (ninja -C build/<dir> artgen) or pass its path" >&2
    exit 1
  fi
}
