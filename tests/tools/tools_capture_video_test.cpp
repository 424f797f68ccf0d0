// kelpa-capture --video: an MP4 with one H.264 and one AAC stream, the music
// in sync from the first frame, and clear failures without a file left behind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/mp3_decoder.h"
#include "support/temp_dir.h"

namespace kelpa {
namespace {

const std::string kCapture = std::string(KELPA_BIN_DIR) + "/kelpa-capture";
const std::string kDemo = std::string(KELPA_BIN_DIR) + "/../demo";

// Returns the command's standard output only, or an empty string if popen fails.
std::string runText(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// ffprobe's view of each stream: "codec_type" -> "key=value|key=value...".
std::map<std::string, std::string> probe(const std::filesystem::path& file) {
  // compact with p=0 prints one key=value|key=value line per stream.
  std::istringstream lines(runText(
      "ffprobe -v error -show_entries "
      "stream=codec_type,codec_name,pix_fmt,width,height,nb_frames,duration,sample_rate,channels "
      "-of compact=p=0 '" +
      file.string() + "'"));
  std::map<std::string, std::string> streams;
  std::string line;
  while (std::getline(lines, line)) {
    const size_t at = line.find("codec_type=");
    if (at == std::string::npos) continue;
    // 11 is the length of "codec_type=". When no '|' follows, the huge count makes substr take the
    // rest of the line.
    const std::string type = line.substr(at + 11, line.find('|', at) - at - 11);
    // A second stream of the same type replaces the line with "more than one", so the checks on
    // that stream fail.
    streams[type] = streams.count(type) ? "more than one" : line;
  }
  return streams;
}

double field(const std::string& line, const std::string& key) {
  const size_t at = line.find(key + "=");
  // atof stops at the next '|'; -1 marks an absent key.
  return at == std::string::npos ? -1 : std::atof(line.c_str() + at + key.size() + 1);
}

std::vector<std::string> leftovers(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename();
    // Dot names are skipped, which hides runIn's .run_out and .run_err files.
    if (name[0] != '.') names.push_back(name);
  }
  return names;
}

TEST(CaptureVideo, ShortCaptureIsH264AndAacOfTheExpectedLengthWithTheMusicInSync) {
  test::TempDir dir;
  const std::filesystem::path out = dir.path() / "clip.mp4";
  // 21 frames at 10 fps from 30 s: 2.1 s of picture and sound.
  const test::RunResult run = test::runIn(dir,
                                          kCapture + " -C " + kDemo +
                                              " --size 160x120 --fps 10 --from 30 --to 32 "
                                              "--video clip.mp4",
                                          120);
  // From 30.0 to 32.0 at 10 fps inclusive gives 21 frames.
  ASSERT_EQ(run.status, 0) << run.err;
  // Standard error holds the progress lines only, ending at 100%.
  EXPECT_NE(run.err.find("kelpa-capture: 21/21 frames (100%)"), std::string::npos) << run.err;
  std::istringstream lines(run.err);
  // Any line not prefixed as a progress line, such as a warning, fails here.
  for (std::string line; std::getline(lines, line);)
    EXPECT_EQ(line.rfind("kelpa-capture: ", 0), 0u) << line;
  EXPECT_EQ(leftovers(dir.path()), std::vector<std::string>{"clip.mp4"});

  const auto streams = probe(out);
  ASSERT_EQ(streams.size(), 2u);
  const std::string video = streams.at("video"), audio = streams.at("audio");
  EXPECT_NE(video.find("codec_name=h264"), std::string::npos) << video;
  EXPECT_NE(video.find("pix_fmt=yuv420p"), std::string::npos) << video;
  EXPECT_EQ(field(video, "width"), 160);
  EXPECT_EQ(field(video, "height"), 120);
  EXPECT_EQ(field(video, "nb_frames"), 21);
  EXPECT_NEAR(field(video, "duration"), 2.1, 0.01);
  EXPECT_NE(audio.find("codec_name=aac"), std::string::npos) << audio;
  EXPECT_EQ(field(audio, "sample_rate"), 44100);
  EXPECT_EQ(field(audio, "channels"), 2);
  EXPECT_NEAR(field(audio, "duration"), 2.1, 0.03);

  // The sound is the music from 30 s on: the decoded track lines up with the
  // player's own decoding of the MP3 at lag 0 (within a millisecond).
  const std::string pcmBytes =
      runText("ffmpeg -v error -i '" + out.string() + "' -f s16le -ac 1 -ar 44100 -");
  // s16le mono means 2 bytes per sample.
  std::vector<float> track(pcmBytes.size() / 2);
  for (size_t i = 0; i < track.size(); ++i)
    track[i] = float(reinterpret_cast<const int16_t*>(pcmBytes.data())[i]);
  ASSERT_GT(track.size(), size_t(44100));
  platform::Mp3Decoder decoder;
  ASSERT_TRUE(decoder.open(kDemo + "/teenage.mp3"));
  // Holds the whole track as interleaved stereo; read returns bytes and 0 at the end.
  std::vector<int16_t> music(size_t(decoder.frames()) * 2);
  size_t filled = 0;
  while (size_t n = decoder.read(reinterpret_cast<uint8_t*>(music.data()) + filled,
                                 music.size() * 2 - filled))
    filled += n;
  // start is 30 s in samples. The window of 30000 samples, about 0.68 s, begins 4000 samples in.
  const long start = 30 * 44100, window = 30000;
  // Dot product of the captured track with the player's mono mix shifted by lag; it peaks where
  // the two line up.
  auto correlation = [&](long lag) {
    double sum = 0;
    for (long i = 4000; i < 4000 + window; ++i) {
      const long m = start + i + lag;
      const float mono = 0.5f * (music[size_t(2 * m)] + music[size_t(2 * m + 1)]);
      sum += double(mono) * track[size_t(i)];
    }
    return sum;
  };
  long best = 0;
  double bestValue = -1e300;
  // Lags of ±2048 samples, about ±46 ms, are tried in steps of 4. The limit of 44 samples is 1 ms
  // at 44100 Hz.
  for (long lag = -2048; lag <= 2048; lag += 4) {
    const double c = correlation(lag);
    if (c > bestValue) bestValue = c, best = lag;
  }
  EXPECT_LE(std::abs(best), 44) << "sound off by " << best << " samples";
}

TEST(CaptureVideo, MissingOrFailingFfmpegIsReportedAndLeavesNoFile) {
  struct Case {
    const char* what;
    std::string ffmpeg;
    std::string expected;
    bool makeBlocker;
  };
  // These cover no program at the path, a program that exits at once, and the real ffmpeg unable
  // to write its output.
  const Case cases[] = {
      {"missing", "/nonexistent/ffmpeg", "install the ffmpeg package", false},
      {"exits at once", "false", "ffmpeg stopped reading frames (it exited with status 1)", false},
      // The real ffmpeg cannot write where a directory stands in the way; its
      // own complaint is passed on.
      {"cannot write", "ffmpeg", "ffmpeg said:", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    // A directory is placed at the temporary output name, so ffmpeg cannot create its file.
    if (c.makeBlocker) std::filesystem::create_directories(dir.path() / "clip.mp4.part");
    const test::RunResult run =
        test::runIn(dir,
                    "env KELPA_FFMPEG='" + c.ffmpeg + "' " + kCapture + " -C " + kDemo +
                        " --size 64x48 --fps 5 --to 1 --video clip.mp4",
                    120);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err;
    // After a failure, neither the final file nor the side sound file may remain.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "clip.mp4"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "clip.mp4.sound.wav"));
    // A directory in the way is the user's and stays.
    EXPECT_EQ(std::filesystem::exists(dir.path() / "clip.mp4.part"), c.makeBlocker);
  }
}

TEST(CaptureVideo, OddSizesAreRefusedBeforeAnythingRuns) {
  test::TempDir dir;
  const test::RunResult run =
      test::runIn(dir, kCapture + " -C " + kDemo + " --size 65x48 --video clip.mp4");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("--video needs an even width and height"), std::string::npos);
  // The refusal comes before any file is written.
  EXPECT_TRUE(leftovers(dir.path()).empty());
}

}  // namespace
}  // namespace kelpa
