/*
 * Turns the command line into an Options value. Each recognised flag takes exactly one following
 * value, parsed by readNumber, readSize or readFps. An unknown flag, a missing value or a refused
 * value stops parsing at once through fail, which prints the reason and the usage text to standard
 * error. After the loop the set as a whole is checked: there must be exactly one of --still,
 * --frames and --video, a non-empty --out exactly when --still is given, and an even size for
 * video. A repeated -C, --size, --fps, --from, --to or --out replaces the earlier value, while a
 * second mode flag is refused.
 */
#include "options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string_view>

namespace kelpa::capture {

namespace {

// A whole argument read as a finite decimal number (optional sign).
std::optional<double> readNumber(std::string_view text) {
  // std::from_chars accepts a leading minus but not a plus, so the plus is removed first: "+2.5"
  // then reads as 2.5.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  double value = 0;
  const char* end = text.data() + text.size();
  // chars_format::fixed allows no exponent, so "1e3" stops at the 'e', ptr falls short of end and
  // the value is refused.
  auto [ptr, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  // The empty check catches "" and a lone "+". The ptr check refuses trailing text such as "2s",
  // and isfinite refuses "inf" and "nan", which from_chars accepts.
  if (text.empty() || error != std::errc() || ptr != end || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// A picture dimension: a whole decimal from 1 to 16384 with nothing after it, so "0", "-4" and
// "640px" all give nothing.
std::optional<int> readSize(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || ptr != end || value < 1 || value > 16384) {
    return std::nullopt;
  }
  return value;
}

// Prints the reason and then the usage text, which supplies the final line feed.
bool fail(const std::string& reason) {
  std::fprintf(stderr, "kelpa-capture: %s\n%s", reason.c_str(), usage());
  return false;
}

// Reads N or N/D; without a slash the denominator stays 1. Both parts must be positive and their
// ratio at most 1000, so "60000/1001" is about 59.94 fps, while "0", "30/0" and "2000" fail.
// options is changed only on success.
bool readFps(std::string_view text, Options& options) {
  const size_t slash = text.find('/');
  std::optional<double> numerator = readNumber(text.substr(0, slash));
  std::optional<double> denominator = 1.0;
  if (slash != std::string_view::npos) denominator = readNumber(text.substr(slash + 1));
  if (!numerator || !denominator || *numerator <= 0 || *denominator <= 0 ||
      *numerator / *denominator > 1000) {
    return false;
  }
  options.fpsNumerator = *numerator;
  options.fpsDenominator = *denominator;
  return true;
}

}  // namespace

const char* usage() {
  return "usage: kelpa-capture [-C DIR] [--size WxH] [--fps N] [--from S] [--to S]\n"
         "                     (--still T --out FILE.png | --frames DIR | --video FILE.mp4)\n"
         "  -C DIR        run the demo in DIR (default: the current directory)\n"
         "  --size WxH    picture size in pixels (default 640x480)\n"
         "  --fps N       frames per second for --frames and --video, a number or a ratio such as\n"
         "                60000/1001 (default 60)\n"
         "  --from S      time of the first frame in seconds (default 0)\n"
         "  --to S        last time to draw in seconds (default the end of the demo)\n"
         "  --still T     draw the one frame at time T into --out FILE.png\n"
         "  --frames DIR  draw frames into DIR/00000.png, DIR/00001.png, ...\n"
         "  --video FILE  encode the frames and the music into FILE.mp4 with ffmpeg\n"
         "                (H.264 and AAC; the width and height must be even)\n";
}

// The name is checked against the known list before its value is taken, so an unknown name is
// reported as unknown rather than as missing a value; each accepted option moves i on by two.
std::optional<Options> parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view name = argv[i];
    static constexpr std::string_view kKnown[] = {"-C",      "--size", "--fps",    "--from", "--to",
                                                  "--still", "--out",  "--frames", "--video"};
    if (std::find(std::begin(kKnown), std::end(kKnown), name) == std::end(kKnown)) {
      fail("unknown option " + std::string(name));
      return std::nullopt;
    }
    if (i + 1 >= argc) {
      fail("missing value after " + std::string(name));
      return std::nullopt;
    }
    const std::string_view value = argv[++i];
    bool ok = true;
    if (name == "-C") {
      options.directory = value;
    } else if (name == "--size") {
      // Splits at the first 'x': "640x480" gives 640 and 480. Without an 'x' there is no height,
      // and "1x2x3" fails because readSize refuses "2x3".
      const size_t x = value.find('x');
      std::optional<int> w = readSize(value.substr(0, x));
      std::optional<int> h =
          x == std::string_view::npos ? std::nullopt : readSize(value.substr(x + 1));
      ok = w && h;
      if (ok) {
        options.width = *w;
        options.height = *h;
      }
    } else if (name == "--fps") {
      ok = readFps(value, options);
    } else if (name == "--from" || name == "--to" || name == "--still") {
      std::optional<double> seconds = readNumber(value);
      ok = seconds.has_value();
      if (ok && name == "--from") options.from = seconds;
      if (ok && name == "--to") options.to = seconds;
      if (ok && name == "--still") {
        // A mode flag is accepted only while no mode is set; a second one is still stored, but ok
        // is then false and parsing stops.
        ok = options.mode == Options::Mode::None;
        options.mode = Options::Mode::Still;
        options.stillTime = *seconds;
      }
    } else if (name == "--out") {
      options.stillOut = value;
    } else if (name == "--frames") {
      ok = options.mode == Options::Mode::None;
      options.mode = Options::Mode::Frames;
      options.framesDir = value;
    } else if (name == "--video") {
      ok = options.mode == Options::Mode::None;
      options.mode = Options::Mode::Video;
      options.videoOut = value;
    } else {
      fail("unknown option " + std::string(name));
      return std::nullopt;
    }
    if (!ok) {
      fail("bad value for " + std::string(name) + ": " + std::string(value));
      return std::nullopt;
    }
  }
  if (options.mode == Options::Mode::None) {
    fail("choose one of --still, --frames and --video");
    return std::nullopt;
  }
  // Compares two booleans, so it fails both for --still without --out and for --out given with
  // --frames or --video.
  if ((options.mode == Options::Mode::Still) != !options.stillOut.empty()) {
    fail("--out goes with --still, and --still needs it");
    return std::nullopt;
  }
  // yuv420p halves the colour resolution in both directions.
  if (options.mode == Options::Mode::Video && (options.width % 2 || options.height % 2)) {
    fail("--video needs an even width and height");
    return std::nullopt;
  }
  return options;
}

}  // namespace kelpa::capture
