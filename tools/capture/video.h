#pragma once

// --video: frames piped as raw RGB to the ffmpeg program, which encodes them
// as H.264 (yuv420p) and muxes the music as AAC into an MP4 file. The music is
// decoded here exactly as the player plays it (gapless, looped) and handed to
// ffmpeg as a WAV file cut to the video's length, so audio sample 0 is the
// first frame's demo time. The MP4 appears under its name only when ffmpeg
// succeeded.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kelpa::capture {

struct VideoSettings {
  std::string output;  // FILE.mp4
  int width = 0, height = 0;
  double fpsNumerator = 60, fpsDenominator = 1;
  long frames = 0;       // how many frames will be sent
  double firstTime = 0;  // demo time of frame 0, seconds
  std::string music;     // "teenage.mp3"; no audio track when it cannot be read
  std::string ffmpeg;    // program to run, "ffmpeg" unless KELPA_FFMPEG says otherwise
};

class VideoWriter {
 public:
  VideoWriter() = default;
  ~VideoWriter();
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  // Writes the sound track and starts ffmpeg. False with error() on failure;
  // nothing is left behind then.
  bool start(const VideoSettings& settings);
  // Sends one frame, 3 bytes per pixel, top row first.
  bool write(const std::uint8_t* rgb);
  // Closes the pipe, waits for ffmpeg and moves the file into place.
  bool finish();

  // What went wrong, with ffmpeg's own error output when it had any.
  const std::string& error() const { return error_; }
  bool hasAudio() const { return !audioPath_.empty(); }

 private:
  bool fail(const std::string& message);
  void cleanUp();
  void removePart();

  VideoSettings settings_;
  std::string partPath_, audioPath_, logPath_;
  int pipe_ = -1;
  int pid_ = -1;
  size_t frameBytes_ = 0;
  std::string error_;
};

// Progress on standard error: a bar redrawn in place when it is a terminal,
// otherwise one plain line per tenth of the work.
class Progress {
 public:
  explicit Progress(long total);
  void frameDone();
  void finish();

 private:
  long total_, done_ = 0;
  bool terminal_;
  double started_;
  double lastDraw_ = -1;
  int lastTenth_ = 0;
};

}  // namespace kelpa::capture
