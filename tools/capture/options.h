#pragma once

#include <optional>
#include <string>

namespace kelpa::capture {

struct Options {
  enum class Mode { None, Still, Frames, Video };

  std::string directory;  // -C: demo directory, "" = current
  int width = 640;        // --size WxH
  int height = 480;
  double fpsNumerator = 60;  // --fps N or N/D: frames per second
  double fpsDenominator = 1;
  std::optional<double> from;  // --from S, seconds; default 0
  std::optional<double> to;    // --to S, seconds; default the root's end
  Mode mode = Mode::None;
  double stillTime = 0;   // --still T, seconds
  std::string stillOut;   // --out FILE.png
  std::string framesDir;  // --frames DIR
  std::string videoOut;   // --video FILE.mp4
};

// The options, or none after writing the reason and the usage to standard
// error.
std::optional<Options> parseOptions(int argc, char** argv);

// The usage text, ending in a line feed.
const char* usage();

}  // namespace kelpa::capture
