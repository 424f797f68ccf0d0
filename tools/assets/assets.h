// The demo asset generator: every picture and the music the bundled demo
// needs, the same bytes on every run.
#pragma once

#include <string>

namespace kelpa::assets {

// Writes every picture into dir. On failure returns false and says why.
bool writePictures(const std::string& dir, std::string& error);

// Synthesises the music and writes it as dir/teenage.mp3.
bool writeMusic(const std::string& dir, std::string& error);

// Length of the piece: 48 bars of 4/4 at 120 BPM.
constexpr int kBars = 48;
constexpr double kBarSeconds = 2.0;

}  // namespace kelpa::assets
