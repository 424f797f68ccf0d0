// kelpa-capture: renders the demo offline, frame by frame, into PNG files or
// an MP4 video.
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "frame_source.h"
#include "framework/effect_node.h"
#include "options.h"
#include "png_pipeline.h"
#include "png_writer.h"
#include "video.h"

namespace {

using kelpa::capture::FrameSource;
using kelpa::capture::Options;

// Exit statuses: 0 done, 1 nothing could be captured, 2 bad arguments.
constexpr int kFailed = 1;
constexpr int kBadArguments = 2;

int failWith(const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "kelpa-capture: %s\n", message.c_str());
  return kFailed;
}

int capture(const Options& options) {
  FrameSource source(options.width, options.height);
  if (!source.valid()) return failWith(source.error());
  source.start();
  std::fflush(stdout);
  // As in the player: a script without a root plays nothing.
  if (!source.hasRoot()) return kFailed;

  std::vector<std::uint8_t> rgb;
  std::string error;
  if (options.mode == Options::Mode::Still) {
    source.render(static_cast<float>(options.stillTime), rgb);
    if (!kelpa::capture::writePng(options.stillOut, source.width(), source.height(), rgb.data(),
                                  error)) {
      return failWith(error);
    }
    return 0;
  }

  const double from = options.from.value_or(0.0);
  const float to = static_cast<float>(options.to.value_or(source.rootEnd()));
  // Frame i shows time from + i / fps, computed afresh so nothing drifts.
  auto frameTime = [&](long i) {
    return static_cast<float>(from + static_cast<double>(i) * options.fpsDenominator /
                                         options.fpsNumerator);
  };
  auto inDemo = [&](float t) {
    return t <= to && kelpa::inRange(source.rootStart(), t, source.rootEnd());
  };

  if (options.mode == Options::Mode::Video) {
    long frames = 0;
    while (inDemo(frameTime(frames))) ++frames;
    kelpa::capture::VideoSettings settings;
    settings.output = options.videoOut;
    settings.width = source.width();
    settings.height = source.height();
    settings.fpsNumerator = options.fpsNumerator;
    settings.fpsDenominator = options.fpsDenominator;
    settings.frames = frames;
    settings.firstTime = frameTime(0);
    settings.music = "teenage.mp3";
    const char* ffmpeg = std::getenv("KELPA_FFMPEG");
    settings.ffmpeg = ffmpeg != nullptr && *ffmpeg != 0 ? ffmpeg : "ffmpeg";
    kelpa::capture::VideoWriter video;
    if (!video.start(settings)) return failWith(video.error());
    kelpa::capture::Progress progress(frames);
    for (long i = 0; i < frames; ++i) {
      source.render(frameTime(i), rgb);
      if (!video.write(rgb.data())) {
        progress.finish();
        return failWith(video.error());
      }
      progress.frameDone();
    }
    progress.finish();
    if (!video.finish()) return failWith(video.error());
    return 0;
  }

  std::error_code made;
  std::filesystem::create_directories(options.framesDir, made);
  if (made) return failWith(options.framesDir + ": " + made.message());
  // Frame i is written on the second thread while frame i + 1 is drawn.
  kelpa::capture::PngPipeline pngs;
  for (long i = 0;; ++i) {
    const float t = frameTime(i);
    if (!inDemo(t)) break;
    source.render(t, rgb);
    char name[32];
    std::snprintf(name, sizeof name, "%05ld.png", i);
    const std::string path = (std::filesystem::path(options.framesDir) / name).string();
    if (!pngs.submit(path, source.width(), source.height(), rgb)) break;
  }
  if (!pngs.finish(error)) return failWith(error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::fputs(kelpa::capture::usage(), stdout);
    return 0;
  }
  std::optional<Options> options = kelpa::capture::parseOptions(argc, argv);
  if (!options) return kBadArguments;
  // Output paths are taken from where the tool was started, not from -C.
  std::error_code ignored;
  if (!options->stillOut.empty()) {
    options->stillOut = std::filesystem::absolute(options->stillOut, ignored).string();
  }
  if (!options->framesDir.empty()) {
    options->framesDir = std::filesystem::absolute(options->framesDir, ignored).string();
  }
  if (!options->videoOut.empty()) {
    options->videoOut = std::filesystem::absolute(options->videoOut, ignored).string();
  }
  // A failing ffmpeg closes its end of the pipe: that is an error to report,
  // not a signal to die of.
  std::signal(SIGPIPE, SIG_IGN);
  if (!options->directory.empty() && chdir(options->directory.c_str()) != 0) {
    std::fprintf(stderr, "kelpa-capture: cannot enter %s: %s\n%s", options->directory.c_str(),
                 std::strerror(errno), kelpa::capture::usage());
    return kBadArguments;
  }
  const int status = capture(*options);
  std::fflush(stdout);
  return status;
}
