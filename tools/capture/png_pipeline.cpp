/*
 * Writes PNG files on one worker thread, fed from a queue that a single mutex and condition
 * variable guard. submit, finish and the worker all wait on that condition variable, which is
 * notified whenever the queue, the busy flag or the first error changes, and the destructor
 * notifies it after setting the stopping flag. Pixel buffers circulate: each job takes the
 * caller's buffer, and written buffers return through a small spare pool that submit hands back.
 */
#include "png_pipeline.h"

#include "png_writer.h"

namespace kelpa::capture {

// worker_ is declared last, so the thread starts only once the mutex, queue and flags exist.
PngPipeline::PngPipeline() : worker_([this] { run(); }) {}

PngPipeline::~PngPipeline() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

bool PngPipeline::submit(const std::string& path, int width, int height,
                         std::vector<std::uint8_t>& rgb) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return queue_.size() < 2 || !error_.empty(); });
  if (!error_.empty()) return false;
  queue_.push_back(Job{path, width, height, std::move(rgb)});
  rgb.clear();
  if (!spare_.empty()) {
    rgb = std::move(spare_.back());
    spare_.pop_back();
  }
  changed_.notify_all();
  return true;
}

bool PngPipeline::finish(std::string& error) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return (queue_.empty() && !busy_) || !error_.empty(); });
  error = error_;
  return error_.empty();
}

void PngPipeline::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !queue_.empty() || stopping_; });
    // The queue is empty here only when stopping, so jobs still queued are written before the
    // thread ends.
    if (queue_.empty()) return;
    Job job = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    lock.unlock();
    std::string why;
    const bool ok = writePng(job.path, job.width, job.height, job.rgb.data(), why);
    lock.lock();
    busy_ = false;
    if (!ok && error_.empty()) {
      error_ = why;
      queue_.clear();
    }
    if (spare_.size() < 3) spare_.push_back(std::move(job.rgb));
    changed_.notify_all();
  }
}

}  // namespace kelpa::capture
