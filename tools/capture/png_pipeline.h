#pragma once

// PNG files written on a second thread while the next frame is drawn, so a
// frame sequence costs little more than drawing it. At most two frames wait;
// submit blocks beyond that, keeping memory bounded.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kelpa::capture {

class PngPipeline {
 public:
  PngPipeline();
  // Waits for the frames still queued.
  ~PngPipeline();
  PngPipeline(const PngPipeline&) = delete;
  PngPipeline& operator=(const PngPipeline&) = delete;

  // Queues an RGB picture (top row first) for writing to path; `rgb` is taken
  // and handed back emptied or holding a spare buffer of earlier frames, ready
  // to be drawn into. False once a write has failed.
  bool submit(const std::string& path, int width, int height, std::vector<std::uint8_t>& rgb);
  // Waits until everything queued is written. False, with the first failure in
  // error, when a file could not be written.
  bool finish(std::string& error);

 private:
  struct Job {
    std::string path;
    int width, height;
    std::vector<std::uint8_t> rgb;
  };
  void run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> queue_;
  std::vector<std::vector<std::uint8_t>> spare_;
  bool busy_ = false;
  bool stopping_ = false;
  std::string error_;
  std::thread worker_;
};

}  // namespace kelpa::capture
