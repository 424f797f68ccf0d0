// How much faster than real time the audio module's decode thread works: it
// decodes a 30-second stereo MP3 at 44100 Hz, as the thread does, and reports
// decoded seconds per wall-clock second ("x_realtime"); the device needs 1.
#include <benchmark/benchmark.h>
#include <lame/lame.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/mp3_decoder.h"

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 30;

// Music-like test signal: two detuned tones and a little noise.
std::string makeMusic() {
  // 44100 × 30 gives 1,323,000 stereo frames, and pcm holds them interleaved as left, right, so it
  // has 2,646,000 samples.
  const int frames = kRate * kSeconds;
  std::vector<short> pcm(static_cast<size_t>(frames) * 2);
  unsigned noise = 1;
  for (int i = 0; i < frames; ++i) {
    // A fixed linear congruential step seeded with 1, so every run encodes the same noise and the
    // same file.
    noise = noise * 1103515245u + 12345u;
    const double t = static_cast<double>(i) / kRate;
    // The noise term lies in [-1, 1) before its 0.05 weight, so |v| stays at or below 0.75 and v ×
    // 20000 stays within ±15000, well inside the range of short.
    const double v = 0.4 * std::sin(2 * M_PI * 220 * t) + 0.3 * std::sin(2 * M_PI * 331 * t) +
                     0.05 * (static_cast<int>(noise >> 16 & 0xFFFF) - 32768) / 32768.0;
    pcm[2 * static_cast<size_t>(i)] = static_cast<short>(v * 20000);
    // The right channel is the negated left, so the two channels differ.
    pcm[2 * static_cast<size_t>(i) + 1] = static_cast<short>(-v * 20000);
  }
  lame_global_flags* lame = lame_init();
  lame_set_in_samplerate(lame, kRate);
  lame_set_num_channels(lame, 2);
  lame_set_brate(lame, 192);
  lame_init_params(lame);
  // The buffer is sized in bytes from the sample count, far above the roughly 720,000 bytes that
  // 30 s at 192 kbit/s needs.
  std::vector<unsigned char> mp3(pcm.size() + 7200);
  int size = lame_encode_buffer_interleaved(lame, pcm.data(), frames, mp3.data(),
                                            static_cast<int>(mp3.size()));
  // The flush appends the encoder's remaining frames after the size bytes already written, so size
  // becomes the total stream length.
  size += lame_encode_flush(lame, mp3.data() + size, static_cast<int>(mp3.size()) - size);
  std::vector<unsigned char> tag(2880);
  // lame_get_lametag_frame returns the info frame meant for the start of the file, and copying it
  // over the head of the buffer puts it in place.
  const size_t tagSize = lame_get_lametag_frame(lame, tag.data(), tag.size());
  std::copy_n(tag.begin(), tagSize, mp3.begin());
  lame_close(lame);
  char path[] = "/tmp/kelpa-bench-XXXXXX";
  // mkstemp replaces the XXXXXX in path itself and creates the file, so path is the real name
  // afterwards.
  const int fd = mkstemp(path);
  if (fd < 0 || write(fd, mp3.data(), static_cast<size_t>(size)) != size) std::abort();
  close(fd);
  return path;
}

// Encodes the file on construction and unlinks it on destruction.
struct TempMusic {
  std::string path = makeMusic();
  ~TempMusic() { unlink(path.c_str()); }
};

void BM_DecodeThreadWork(benchmark::State& state) {
  // Static, so the file is encoded once, outside the timed loop, and removed at program exit.
  static const TempMusic temp;
  const std::string& music = temp.path;
  kelpa::platform::Mp3Decoder decoder;
  if (!decoder.open(music)) {
    state.SkipWithError(decoder.error().c_str());
    return;
  }
  std::vector<std::uint8_t> chunk(16384);  // the decode thread's step
  double audioSeconds = 0.0;
  double wallSeconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // Rewinding before each pass makes every iteration decode the whole file.
    decoder.rewind();
    std::uint64_t bytes = 0;
    while (std::size_t got = decoder.read(chunk.data(), chunk.size())) bytes += got;
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    wallSeconds += spent.count();
    // The divisor counts 4 bytes per frame (two 16-bit channels), so a full pass of about
    // 5,292,000 bytes counts as 30 s.
    audioSeconds += static_cast<double>(bytes) / (kRate * 4.0);
    benchmark::DoNotOptimize(bytes);
  }
  // For example, 3000 decoded seconds in 10 wall seconds gives 300.
  state.counters["x_realtime"] = audioSeconds / wallSeconds;
}
BENCHMARK(BM_DecodeThreadWork)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
