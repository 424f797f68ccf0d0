// The audio module on SDL2 audio and libmpg123.
//
// Three threads meet here. The caller's thread opens the device and the
// streams. One decode thread per opened device decodes every stream ahead of
// playback into its SDL_AudioStream, which converts to the device format.
// SDL's audio thread only copies converted bytes out, counts the frames it
// played and calls the end-of-stream syncs. A single mutex guards the shared
// state; no SDL device lock is ever taken while it is held.
//
// [SECTION] state   [SECTION] audio thread   [SECTION] decode thread
// [SECTION] operations

#include "platform/audio.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/keep_loaded.h"
#include "platform/mp3_decoder.h"

namespace kelpa::audio {

// >>state ------------------------------------------------------------------

namespace {

constexpr double kAheadSeconds = 0.5;        // decoded ahead of playback
constexpr std::size_t kDecodeChunk = 16384;  // bytes of file PCM per decode step

struct AudioStreamFree {
  void operator()(SDL_AudioStream* s) const { SDL_FreeAudioStream(s); }
};

struct Stream {
  Handle handle = 0;
  platform::Mp3Decoder decoder;  // decode thread only, once registered
  std::unique_ptr<SDL_AudioStream, AudioStreamFree> converter;  // file -> device format

  // Guarded by the module mutex.
  bool playing = false;
  bool loop = false;
  bool restart = false;                 // the decode thread starts over from the first sample
  bool decodeDone = false;              // the end was reached and nothing more is decoded
  bool pendingEnd = false;              // the end was reached before the stream was played
  std::uint64_t passFrames = 0;         // file frames decoded in this pass
  std::uint64_t decodedFrames = 0;      // file frames put into the converter
  std::uint64_t playedFrames = 0;       // device frames taken out by the audio thread
  std::deque<std::uint64_t> passEnds;   // device frame counts at which a pass ends
  std::uint64_t endFrame = UINT64_MAX;  // device frames after which nothing plays
  SyncProc sync = nullptr;
  std::uint32_t syncHandle = 0;
  std::uint32_t syncUser = 0;
};

struct Device {
  SDL_AudioDeviceID id = 0;
  SDL_AudioSpec spec{};
  int frameBytes = 0;
  std::size_t aheadBytes = 0;
  std::vector<std::uint8_t> mixBuffer;  // for a second playing stream

  std::mutex mutex;
  std::condition_variable wake;    // the decode thread waits here for room
  std::condition_variable filled;  // streamPlay waits here for the first sound
  bool stopping = false;
  std::vector<std::unique_ptr<Stream>> streams;
  std::uint64_t underruns = 0;
  std::thread decodeThread;
};

std::unique_ptr<Device> device;  // null while no device is open
Handle nextHandle = 1;
std::uint32_t nextSync = 1;

Stream* findStream(Handle handle) {
  if (!device) return nullptr;
  for (auto& s : device->streams) {
    if (s->handle == handle) return s.get();
  }
  return nullptr;
}

// >>audio thread -----------------------------------------------------------

struct PendingSync {
  SyncProc proc;
  std::uint32_t sync, channel, user;
};

void fillDevice(void*, Uint8* out, int length) {
  Device& dev = *device;
  std::memset(out, dev.spec.silence, static_cast<size_t>(length));
  PendingSync pending[8];
  int pendingCount = 0;
  {
    std::lock_guard lock(dev.mutex);
    bool first = true;
    for (auto& sp : dev.streams) {
      Stream& s = *sp;
      if (!s.playing) continue;
      Uint8* target = first ? out : dev.mixBuffer.data();
      const std::uint64_t left = s.endFrame - std::min(s.endFrame, s.playedFrames);
      const int wanted = static_cast<int>(std::min<std::uint64_t>(
          static_cast<std::uint64_t>(length), left * static_cast<std::uint64_t>(dev.frameBytes)));
      int got = wanted > 0 ? SDL_AudioStreamGet(s.converter.get(), target, wanted) : 0;
      if (got < 0) got = 0;
      got -= got % dev.frameBytes;
      if (!first && got > 0) {
        SDL_MixAudioFormat(out, target, dev.spec.format, static_cast<Uint32>(got),
                           SDL_MIX_MAXVOLUME);
      }
      first = false;
      s.playedFrames += static_cast<std::uint64_t>(got / dev.frameBytes);
      while (!s.passEnds.empty() && s.playedFrames >= s.passEnds.front()) {
        s.passEnds.pop_front();
        if (s.sync != nullptr && pendingCount < 8) {
          pending[pendingCount++] = {s.sync, s.syncHandle, s.handle, s.syncUser};
        }
      }
      if (s.decodeDone &&
          (s.playedFrames >= s.endFrame || SDL_AudioStreamAvailable(s.converter.get()) == 0)) {
        // Played to its end without the loop flag.
        s.playing = false;
        for (; !s.passEnds.empty(); s.passEnds.pop_front()) {
          if (s.sync != nullptr && pendingCount < 8) {
            pending[pendingCount++] = {s.sync, s.syncHandle, s.handle, s.syncUser};
          }
        }
      } else if (got < length) {
        ++dev.underruns;
      }
    }
  }
  dev.wake.notify_one();
  // Syncs run without the lock, so they may call back into this module.
  for (int i = 0; i < pendingCount; ++i) {
    pending[i].proc(pending[i].sync, pending[i].channel, 0, pending[i].user);
  }
}

// >>decode thread ----------------------------------------------------------

// Device frames that correspond to a count of file frames.
std::uint64_t toDeviceFrames(std::uint64_t fileFrames, long fileRate, int deviceRate) {
  return (fileFrames * static_cast<std::uint64_t>(deviceRate) +
          static_cast<std::uint64_t>(fileRate) / 2) /
         static_cast<std::uint64_t>(fileRate);
}

// Closes a pass: the audio thread calls the sync when it has played up to
// here. Without the loop flag nothing more is decoded.
void endPass(Device& dev, Stream& s) {
  s.pendingEnd = false;
  const std::uint64_t endsAt = toDeviceFrames(s.decodedFrames, s.decoder.rate(), dev.spec.freq);
  // A pass that yields nothing would loop without end.
  if (s.passFrames > 0) s.passEnds.push_back(endsAt);
  const bool last = s.passFrames == 0 || !s.loop;
  s.passFrames = 0;
  if (!last) return;
  // The resampler keeps its last frames back even when flushed: push them
  // out with silence, and play no further than the music's end.
  static const std::uint8_t silence[4096 * 4] = {};
  SDL_AudioStreamPut(s.converter.get(), silence,
                     static_cast<int>(4096u * static_cast<unsigned>(s.decoder.channels()) * 2u));
  SDL_AudioStreamFlush(s.converter.get());
  s.endFrame = endsAt;
  s.decodeDone = true;
}

// One step for one stream: decode a chunk and queue it. False when the
// stream needs nothing now. Called with the lock held; decoding itself runs
// with the lock released.
bool decodeStep(Device& dev, Stream& s, std::unique_lock<std::mutex>& lock,
                std::vector<std::uint8_t>& chunk) {
  if (s.restart) {
    s.restart = false;
    SDL_AudioStreamClear(s.converter.get());
    s.decodeDone = false;
    s.pendingEnd = false;
    s.decodedFrames = 0;
    s.passFrames = 0;
    s.playedFrames = 0;
    s.passEnds.clear();
    s.endFrame = UINT64_MAX;
    lock.unlock();
    s.decoder.rewind();
    lock.lock();
  }
  if (s.decodeDone) return false;
  // Whether the end loops is known only once the stream is played.
  if (s.pendingEnd) {
    if (!s.playing) return false;
    endPass(dev, s);
    return true;
  }
  if (static_cast<std::size_t>(SDL_AudioStreamAvailable(s.converter.get())) >= dev.aheadBytes) {
    return false;
  }
  lock.unlock();
  const std::size_t got = s.decoder.read(chunk.data(), chunk.size());
  if (got == 0) s.decoder.rewind();
  lock.lock();
  const std::uint64_t frames = got / (static_cast<std::size_t>(s.decoder.channels()) * 2);
  if (got > 0) {
    SDL_AudioStreamPut(s.converter.get(), chunk.data(), static_cast<int>(got));
    s.decodedFrames += frames;
    s.passFrames += frames;
    dev.filled.notify_all();
    return true;
  }
  s.pendingEnd = true;
  if (s.playing) endPass(dev, s);
  dev.filled.notify_all();
  return true;
}

void decodeLoop(Device* dev) {
  std::vector<std::uint8_t> chunk(kDecodeChunk);
  std::unique_lock lock(dev->mutex);
  while (!dev->stopping) {
    bool worked = false;
    // Streams are only added while this thread runs, never removed.
    for (std::size_t i = 0; i < dev->streams.size() && !dev->stopping; ++i) {
      worked |= decodeStep(*dev, *dev->streams[i], lock, chunk);
    }
    if (!worked) dev->wake.wait_for(lock, std::chrono::milliseconds(20));
  }
}

// ALSA writes its own complaints to standard error when there is no sound
// card; the player's "Can't initialize device" already says it.
void silentAlsaError(const char*, int, const char*, int, const char*, ...) {}

void quietAlsa() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  static void* alsa = dlopen("libasound.so.2", RTLD_LAZY);  // kept for the process
  if (alsa == nullptr) return;
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
    set(silentAlsaError);
  }
}

}  // namespace

// >>operations -------------------------------------------------------------

std::uint32_t getVersion() { return kVersion; }

bool init(int deviceNumber, std::uint32_t freq, std::uint32_t, void*) {
  if (device || deviceNumber < -1 || freq == 0) return false;
  platform::keepDriversLoaded();
  quietAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  auto dev = std::make_unique<Device>();
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(freq);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = fillDevice;
  dev->id = SDL_OpenAudioDevice(nullptr, 0, &want, &dev->spec,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (dev->id == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  dev->frameBytes = static_cast<int>(SDL_AUDIO_BITSIZE(dev->spec.format) / 8) * dev->spec.channels;
  dev->aheadBytes = std::max<std::size_t>(
      static_cast<std::size_t>(kAheadSeconds * dev->spec.freq) * dev->frameBytes,
      static_cast<std::size_t>(dev->spec.size) * 4);
  dev->mixBuffer.resize(dev->spec.size);
  device = std::move(dev);
  device->decodeThread = std::thread(decodeLoop, device.get());
  SDL_PauseAudioDevice(device->id, 0);
  return true;
}

Handle streamCreateFile(bool memory, const char* file, std::uint64_t offset, std::uint64_t length,
                        std::uint32_t) {
  // Only whole files on disk are supported.
  if (!device || memory || file == nullptr || offset != 0 || length != 0) return 0;
  auto stream = std::make_unique<Stream>();
  if (!stream->decoder.open(file)) return 0;
  const SDL_AudioSpec& spec = device->spec;
  stream->converter.reset(SDL_NewAudioStream(
      AUDIO_S16SYS, static_cast<Uint8>(stream->decoder.channels()),
      static_cast<int>(stream->decoder.rate()), spec.format, spec.channels, spec.freq));
  if (!stream->converter) return 0;
  std::lock_guard lock(device->mutex);
  stream->handle = nextHandle++;
  if (nextHandle == 0) nextHandle = 1;
  const Handle handle = stream->handle;
  device->streams.push_back(std::move(stream));
  device->wake.notify_one();  // start decoding ahead at once
  return handle;
}

std::uint32_t channelSetSync(Handle handle, std::uint32_t type, std::uint64_t, SyncProc proc,
                             std::uint32_t user) {
  if (!device || type != kSyncEnd || proc == nullptr) return 0;
  std::lock_guard lock(device->mutex);
  Stream* s = findStream(handle);
  if (s == nullptr) return 0;
  s->sync = proc;
  s->syncUser = user;
  s->syncHandle = nextSync++;
  if (nextSync == 0) nextSync = 1;
  return s->syncHandle;
}

std::uint64_t streamGetLength(Handle handle) {
  if (!device) return 0;
  std::lock_guard lock(device->mutex);
  Stream* s = findStream(handle);
  return s == nullptr ? 0 : s->decoder.lengthBytes();
}

bool start() {
  if (!device) return false;
  SDL_PauseAudioDevice(device->id, 0);
  return true;
}

bool streamPlay(Handle handle, bool flush, std::uint32_t flags) {
  if (!device) return false;
  std::unique_lock lock(device->mutex);
  Stream* s = findStream(handle);
  if (s == nullptr) return false;
  s->loop = (flags & kSampleLoop) != 0;
  // A stream that has played out starts again from its first sample.
  if (flush || (s->decodeDone && !s->playing && s->passEnds.empty())) s->restart = true;
  device->wake.notify_one();
  // Playback starts with sound ready, so it begins on time and without a
  // gap. Only waiting happens here; the decode thread does the decoding.
  const std::size_t ready = std::min<std::size_t>(device->aheadBytes, device->spec.size * 2u);
  device->filled.wait_for(lock, std::chrono::seconds(1), [&] {
    return !s->restart &&
           (s->decodeDone || s->pendingEnd ||
            static_cast<std::size_t>(SDL_AudioStreamAvailable(s->converter.get())) >= ready);
  });
  s->playing = true;
  device->wake.notify_one();
  return true;
}

bool free() {
  if (!device) return false;
  {
    std::lock_guard lock(device->mutex);
    device->stopping = true;
  }
  device->wake.notify_one();
  device->decodeThread.join();
  SDL_CloseAudioDevice(device->id);
  device.reset();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return true;
}

std::uint64_t underrunCount() {
  if (!device) return 0;
  std::lock_guard lock(device->mutex);
  return device->underruns;
}

}  // namespace kelpa::audio
