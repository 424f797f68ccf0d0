// kelpa-assets DIR: writes every picture and the music of the bundled demo
// into DIR (created if needed). Same bytes on every run; exit status 1 and a
// message naming the file when something cannot be written.
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "assets.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kelpa-assets DIR\n");
    return 2;
  }
  std::string dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "kelpa-assets: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
    return 1;
  }
  // The music takes longest; the pictures are made on the other core meanwhile.
  std::string musicError, pictureError;
  bool musicOk = false;
  std::thread music([&] { musicOk = kelpa::assets::writeMusic(dir, musicError); });
  bool picturesOk = kelpa::assets::writePictures(dir, pictureError);
  music.join();
  if (!picturesOk) std::fprintf(stderr, "kelpa-assets: %s\n", pictureError.c_str());
  if (!musicOk) std::fprintf(stderr, "kelpa-assets: %s\n", musicError.c_str());
  return picturesOk && musicOk ? 0 : 1;
}
