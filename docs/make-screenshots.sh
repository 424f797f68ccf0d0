#!/bin/sh
# Remakes the README's screenshots of the bundled demo from the current build:
#   cmake --preset default && cmake --build build -j2 && docs/make-screenshots.sh
# Each still is the frame the player shows at that many seconds.
set -eu
cd "$(dirname "$0")/.."
out=docs/screenshots
mkdir -p "$out"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
shot() {
  build/bin/kelpa-capture -C build/demo --still "$1" --out "$out/$2.png" > /dev/null
}
shot 5 title          # the title rises over the sunset
shot 20 rotozoomer    # rotozoomer with the sliding banner
shot 36 flyer         # the flying tube over the nebula
shot 46 cubes         # the field of chrome prisms
shot 53 muppi         # the blob over the warp, before the drop
shot 57 drop          # the drop: particle tunnel, bars and lettering
shot 83 credits       # credits at the end
