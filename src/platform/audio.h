#pragma once

// The music back end: one output device and MP3 file streams, with the
// operations and argument meanings of the closed audio library the player was
// written against. Built on SDL2 audio and libmpg123; works the same on SDL's
// "dummy" and "disk" drivers as on a sound card.

#include <cstdint>

namespace kelpa::audio {

using Handle = std::uint32_t;  // 0 means "no stream"
using SyncProc = void (*)(std::uint32_t sync, std::uint32_t channel, std::uint32_t data,
                          std::uint32_t user);

constexpr std::uint32_t kVersion = 0x80001;  // what getVersion reports
constexpr int kDefaultDevice = -1;
constexpr std::uint32_t kSyncEnd = 2;     // sync type: playback reached the end
constexpr std::uint32_t kSampleLoop = 4;  // play flag: loop sample-exactly

std::uint32_t getVersion();
// Opens the output device. Non-zero (true) on success.
bool init(int device, std::uint32_t freq, std::uint32_t flags, void* window);
// 0 for a missing, unreadable or non-MP3 file, or when no device is open.
Handle streamCreateFile(bool memory, const char* file, std::uint64_t offset, std::uint64_t length,
                        std::uint32_t flags);
// The callback runs on the audio thread each time playback reaches the end.
std::uint32_t channelSetSync(Handle handle, std::uint32_t type, std::uint64_t param, SyncProc proc,
                             std::uint32_t user);
// Bytes of decoded 16-bit PCM at the file's own rate and channel count.
std::uint64_t streamGetLength(Handle handle);
bool start();
bool streamPlay(Handle handle, bool flush, std::uint32_t flags);
// Closes the device and releases every stream.
bool free();

// Times the audio thread found a playing stream with too little decoded
// sound since the device was opened (0 when none is open).
std::uint64_t underrunCount();

}  // namespace kelpa::audio
