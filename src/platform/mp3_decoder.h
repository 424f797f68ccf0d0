#pragma once

// One MP3 file decoded gaplessly to signed 16-bit PCM at the file's own rate
// and channel count: the encoder's delay and padding are trimmed, so a file
// made from N samples decodes to exactly N samples and a loop joins
// sample-exactly. Used by the audio module's decode thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct mpg123_handle_struct;

namespace kelpa::platform {

class Mp3Decoder {
 public:
  Mp3Decoder();
  ~Mp3Decoder();
  Mp3Decoder(const Mp3Decoder&) = delete;
  Mp3Decoder& operator=(const Mp3Decoder&) = delete;

  // Opens a regular file and scans it whole. False, with error() saying why,
  // for a missing, unreadable, empty or non-MPEG-audio file.
  bool open(const std::string& path);

  long rate() const { return rate_; }              // frames per second
  int channels() const { return channels_; }       // 1 or 2
  std::int64_t frames() const { return frames_; }  // per channel, whole file
  std::uint64_t lengthBytes() const {
    return static_cast<std::uint64_t>(frames_) * static_cast<std::uint64_t>(channels_) * 2;
  }
  const std::string& error() const { return error_; }

  // Decodes up to `capacity` bytes (a whole number of frames) into `out`.
  // Returns the bytes written; 0 at the end of the file or on a decoding
  // error (the rest of the file is then treated as absent).
  std::size_t read(std::uint8_t* out, std::size_t capacity);
  // Back to the first sample.
  bool rewind();

 private:
  struct Closer {
    void operator()(mpg123_handle_struct* handle) const;
  };
  std::unique_ptr<mpg123_handle_struct, Closer> handle_;
  long rate_ = 0;
  int channels_ = 0;
  std::int64_t frames_ = 0;
  std::string error_;
};

}  // namespace kelpa::platform
