#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/audio.h"
#include "platform/mp3_decoder.h"
#include "support/mp3_fixture.h"

namespace kelpa::test {
namespace {

struct LengthCase {
  const char* name;
  int rate;
  int channels;
  int frames;
  bool infoTag;
};

// The decoded length is the sample count the file was made from, whatever
// the rate and channel count; without the info tag (no record of the
// encoder's padding) it is at least what the decoder really delivers.
TEST(Mp3Decoder, DecodesExactlyTheSamplesTheFileWasMadeFrom) {
  const LengthCase cases[] = {
      {"stereo 44100", 44100, 2, 12345, true},
      {"mono 22050", 22050, 1, 5000, true},
      {"stereo 48000 long", 48000, 2, 48000 * 3 + 17, true},
      {"mono 44100 one frame's worth", 44100, 1, 1152, true},
  };
  TempDir dir;
  for (const LengthCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = dir.path() / "m.mp3";
    writeFile(path, encodeMp3(sweep(c.rate, c.channels, c.frames), c.rate, c.channels, c.infoTag));
    platform::Mp3Decoder decoder;
    ASSERT_TRUE(decoder.open(path.string())) << decoder.error();
    EXPECT_EQ(decoder.rate(), c.rate);
    EXPECT_EQ(decoder.channels(), c.channels);
    EXPECT_EQ(decoder.lengthBytes(), static_cast<std::uint64_t>(c.frames) * c.channels * 2);
    // Two passes, the second after a rewind, give the same bytes.
    for (int pass = 0; pass < 2; ++pass) {
      std::uint64_t total = 0;
      std::uint8_t buffer[4096];
      while (std::size_t got = decoder.read(buffer, sizeof buffer)) total += got;
      EXPECT_EQ(total, decoder.lengthBytes()) << "pass " << pass;
      ASSERT_TRUE(decoder.rewind());
    }
  }
}

TEST(Mp3Decoder, LengthWithoutInfoTagMatchesWhatIsDecoded) {
  TempDir dir;
  const auto path = dir.path() / "m.mp3";
  writeFile(path, encodeMp3(sweep(44100, 2, 20000), 44100, 2, false));
  platform::Mp3Decoder decoder;
  ASSERT_TRUE(decoder.open(path.string())) << decoder.error();
  std::uint64_t total = 0;
  std::uint8_t buffer[4096];
  while (std::size_t got = decoder.read(buffer, sizeof buffer)) total += got;
  EXPECT_EQ(total, decoder.lengthBytes());
  EXPECT_GE(total, 20000u * 4);
}

class AudioDevice : public ::testing::Test {
 protected:
  void TearDown() override { audio::free(); }
};

TEST_F(AudioDevice, ReportsTheVersionTheEntryChecks) { EXPECT_EQ(audio::getVersion(), 0x80001u); }

TEST_F(AudioDevice, NoStreamWithoutADevice) {
  TempDir dir;
  const auto path = dir.path() / "m.mp3";
  writeFile(path, encodeMp3(sweep(44100, 2, 4410), 44100, 2));
  EXPECT_EQ(audio::streamCreateFile(false, path.c_str(), 0, 0, 0), 0u);
  EXPECT_FALSE(audio::free());
}

TEST_F(AudioDevice, BadFilesGiveNoStream) {
  ASSERT_TRUE(audio::init(audio::kDefaultDevice, 44100, 0, nullptr));
  EXPECT_FALSE(audio::init(audio::kDefaultDevice, 44100, 0, nullptr)) << "opened twice";
  TempDir dir;
  writeFile(dir.path() / "empty.mp3", std::string());
  writeFile(dir.path() / "text.mp3", std::string("this is not music\n"));
  std::vector<std::uint8_t> noise(65536);
  std::mt19937 random(7);
  for (auto& b : noise) b = static_cast<std::uint8_t>(random());
  writeFile(dir.path() / "noise.mp3", noise);
  std::filesystem::create_directory(dir.path() / "dir.mp3");
  for (const char* name : {"missing.mp3", "empty.mp3", "text.mp3", "noise.mp3", "dir.mp3"}) {
    EXPECT_EQ(audio::streamCreateFile(false, (dir.path() / name).c_str(), 0, 0, 0), 0u) << name;
  }
  EXPECT_EQ(audio::streamGetLength(0), 0u);
  EXPECT_FALSE(audio::streamPlay(0, false, audio::kSampleLoop));
}

TEST_F(AudioDevice, TruncatedFilePlaysWhatIsThere) {
  ASSERT_TRUE(audio::init(audio::kDefaultDevice, 44100, 0, nullptr));
  TempDir dir;
  std::vector<std::uint8_t> mp3 = encodeMp3(sweep(44100, 2, 44100), 44100, 2);
  mp3.resize(mp3.size() / 2 + 77);
  writeFile(dir.path() / "cut.mp3", mp3);
  const audio::Handle handle =
      audio::streamCreateFile(false, (dir.path() / "cut.mp3").c_str(), 0, 0, 0);
  ASSERT_NE(handle, 0u);
  EXPECT_GT(audio::streamGetLength(handle), 0u);
  EXPECT_TRUE(audio::streamPlay(handle, false, audio::kSampleLoop));
}

std::atomic<int> syncCalls{0};
std::atomic<bool> syncOffMainThread{true};
std::thread::id mainThread;

void countSync(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t user) {
  EXPECT_EQ(user, 42u);
  if (std::this_thread::get_id() == mainThread) syncOffMainThread = false;
  ++syncCalls;
}

// Finds where `needle` first occurs in `hay`, in whole frames.
long findFrames(const std::vector<std::int16_t>& hay, const std::vector<std::int16_t>& needle,
                size_t count) {
  auto at = std::search(hay.begin(), hay.end(), needle.begin(), needle.begin() + count);
  return at == hay.end() ? -1 : static_cast<long>(at - hay.begin());
}

// SDL's disk driver writes what the device plays to a file, in real time:
// the music, then the music again from its first sample, each pass ending
// with exactly one call of the sync, on the audio side.
TEST_F(AudioDevice, LoopsSampleExactlyAndSyncsOncePerPass) {
  TempDir dir;
  const int frames = 8000;  // 0.18 s per pass
  const auto music = dir.path() / "loop.mp3";
  writeFile(music, encodeMp3(sweep(44100, 2, frames), 44100, 2));
  platform::Mp3Decoder reference;
  ASSERT_TRUE(reference.open(music.string()));
  std::vector<std::int16_t> pass(static_cast<size_t>(frames) * 2);
  ASSERT_EQ(reference.read(reinterpret_cast<std::uint8_t*>(pass.data()), pass.size() * 2),
            pass.size() * 2);

  const auto output = dir.path() / "out.raw";
  {
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", output.c_str());
    ASSERT_TRUE(audio::init(audio::kDefaultDevice, 44100, 0, nullptr));
  }
  const audio::Handle handle = audio::streamCreateFile(false, music.c_str(), 0, 0, 0);
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(audio::streamGetLength(handle), static_cast<std::uint64_t>(frames) * 4);
  mainThread = std::this_thread::get_id();
  syncCalls = 0;
  ASSERT_NE(audio::channelSetSync(handle, audio::kSyncEnd, 0, countSync, 42), 0u);
  ASSERT_TRUE(audio::start());
  ASSERT_TRUE(audio::streamPlay(handle, false, audio::kSampleLoop));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (syncCalls < 3 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(audio::underrunCount(), 0u);
  ASSERT_TRUE(audio::free());
  const int syncs = syncCalls;
  EXPECT_TRUE(syncOffMainThread);

  const std::vector<std::uint8_t> bytes = readFile(output);
  std::vector<std::int16_t> played(bytes.size() / 2);
  std::memcpy(played.data(), bytes.data(), played.size() * 2);
  const long start = findFrames(played, pass, 2048);
  ASSERT_GE(start, 0) << "the music's first samples were never played";
  const size_t passes = (played.size() - static_cast<size_t>(start)) / pass.size();
  ASSERT_GE(passes, 3u);
  for (size_t p = 0; p < passes; ++p) {
    EXPECT_TRUE(std::equal(pass.begin(), pass.end(), played.begin() + start + p * pass.size()))
        << "pass " << p << " differs";
  }
  // The sync of a pass comes in the same device buffer that plays its last
  // sample, so at most the pass being written at the close is ahead.
  EXPECT_GE(syncs, 3);
  EXPECT_TRUE(static_cast<size_t>(syncs) == passes || static_cast<size_t>(syncs) == passes + 1)
      << syncs << " syncs for " << passes << " passes";
}

// Without the loop flag the music plays once, then silence, with one sync.
TEST_F(AudioDevice, PlaysOnceWithoutTheLoopFlag) {
  TempDir dir;
  const int frames = 6000;
  const auto music = dir.path() / "once.mp3";
  writeFile(music, encodeMp3(sweep(22050, 1, frames), 22050, 1));
  const auto output = dir.path() / "out.raw";
  {
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", output.c_str());
    ASSERT_TRUE(audio::init(audio::kDefaultDevice, 44100, 0, nullptr));
  }
  const audio::Handle handle = audio::streamCreateFile(false, music.c_str(), 0, 0, 0);
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(audio::streamGetLength(handle), static_cast<std::uint64_t>(frames) * 2);
  syncCalls = 0;
  mainThread = std::this_thread::get_id();
  audio::channelSetSync(handle, audio::kSyncEnd, 0, countSync, 42);
  ASSERT_TRUE(audio::streamPlay(handle, false, 0));
  // 0.27 s of music at 22050 Hz; wait for its end and as long again.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (syncCalls < 1 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(syncCalls, 1);
  audio::free();
  // Resampled to the device's 44100 Hz stereo: about twice the frames, two
  // channels, and nothing but silence after the end.
  const std::vector<std::uint8_t> bytes = readFile(output);
  std::vector<std::int16_t> played(bytes.size() / 2);
  std::memcpy(played.data(), bytes.data(), played.size() * 2);
  const auto first = std::find_if(played.begin(), played.end(), [](int v) { return v != 0; });
  const auto last = std::find_if(played.rbegin(), played.rend(), [](int v) { return v != 0; });
  ASSERT_NE(first, played.end());
  const long soundFrames = (played.rend() - last - (first - played.begin())) / 2;
  EXPECT_NEAR(soundFrames, frames * 2, 64);
  EXPECT_GT(played.rend() - last, 0);
  EXPECT_LT(static_cast<size_t>(played.rend() - last) + 1000, played.size())
      << "no silence after the end";
}

}  // namespace
}  // namespace kelpa::test
