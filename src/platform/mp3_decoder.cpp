#include "platform/mp3_decoder.h"

#include <mpg123.h>
#include <sys/stat.h>

#include <cstdio>
#include <mutex>

namespace kelpa::platform {

namespace {

// mpg123_init is a no-op on new libraries but required on old ones.
bool initLibrary() {
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] { ok = mpg123_init() == MPG123_OK; });
  return ok;
}

}  // namespace

void Mp3Decoder::Closer::operator()(mpg123_handle_struct* handle) const {
  mpg123_close(handle);
  mpg123_delete(handle);
}

Mp3Decoder::Mp3Decoder() = default;
Mp3Decoder::~Mp3Decoder() = default;

bool Mp3Decoder::open(const std::string& path) {
  handle_.reset();
  // Only regular files: a directory or a pipe named like the music must
  // neither block nor be read as sound.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    error_ = "cannot open " + path;
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    error_ = path + " is not a regular file";
    return false;
  }
  if (info.st_size == 0) {
    error_ = path + " is empty";
    return false;
  }
  if (!initLibrary()) {
    error_ = "cannot start the MP3 decoder";
    return false;
  }
  int status = MPG123_OK;
  handle_.reset(mpg123_new(nullptr, &status));
  if (!handle_) {
    error_ = "cannot start the MP3 decoder";
    return false;
  }
  mpg123_handle* h = handle_.get();
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET | MPG123_NO_FRANKENSTEIN, 0.0);
  mpg123_param(h, MPG123_REMOVE_FLAGS, MPG123_AUTO_RESAMPLE, 0.0);
  // 16-bit signed at whatever rate and channel count the file has.
  mpg123_format_none(h);
  const long* rates = nullptr;
  size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  for (size_t i = 0; i < rateCount; ++i) {
    mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  }
  if (mpg123_open(h, path.c_str()) != MPG123_OK) {
    error_ = "cannot open " + path + ": " + mpg123_strerror(h);
    handle_.reset();
    return false;
  }
  long rate = 0;
  int channels = 0;
  int encoding = 0;
  if (mpg123_getformat(h, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
      (channels != 1 && channels != 2) || encoding != MPG123_ENC_SIGNED_16) {
    error_ = path + " is not MPEG audio";
    handle_.reset();
    return false;
  }
  // Keep the first format for the whole file.
  mpg123_format_none(h);
  mpg123_format(h, rate, channels, encoding);
  // A full scan makes the length exact and seeking to the start precise.
  if (mpg123_scan(h) != MPG123_OK) {
    error_ = path + " cannot be scanned";
    handle_.reset();
    return false;
  }
  const off_t frames = mpg123_length(h);
  if (frames <= 0) {
    error_ = path + " holds no sound";
    handle_.reset();
    return false;
  }
  rate_ = rate;
  channels_ = channels;
  frames_ = frames;
  error_.clear();
  return true;
}

std::size_t Mp3Decoder::read(std::uint8_t* out, std::size_t capacity) {
  if (!handle_) return 0;
  const std::size_t frameBytes = static_cast<std::size_t>(channels_) * 2;
  capacity -= capacity % frameBytes;
  std::size_t total = 0;
  // A format notice returns no data; a few tries get past it.
  for (int tries = 0; tries < 4 && total == 0; ++tries) {
    size_t done = 0;
    const int status = mpg123_read(handle_.get(), out, capacity, &done);
    total = done - done % frameBytes;
    if (status == MPG123_DONE || (status != MPG123_OK && status != MPG123_NEW_FORMAT)) break;
  }
  return total;
}

bool Mp3Decoder::rewind() { return handle_ && mpg123_seek(handle_.get(), 0, SEEK_SET) == 0; }

}  // namespace kelpa::platform
