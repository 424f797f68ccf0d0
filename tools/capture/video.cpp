/*
 * Encodes frames into an MP4 by piping raw RGB to an ffmpeg child process, and reports progress on
 * standard error. start writes the looped music as a WAV file beside the output and creates a
 * temporary log for ffmpeg's standard error. It then spawns ffmpeg, which reads frames from the
 * pipe and writes the output path plus ".part". write sends one whole frame per call, and finish
 * closes the pipe, waits for ffmpeg and renames the part file onto the output. Any failure goes
 * through fail, which reaps the child, adds its status and log to the message and removes the
 * temporary and part files.
 */
#include "video.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/mp3_decoder.h"

extern char** environ;

namespace kelpa::capture {

namespace {

// Gives an empty string when the file cannot be opened, since nothing is then streamed into text.
std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Little-endian, as WAV stores its fields: put32(out, 16) appends 16, 0, 0, 0.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}
void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}

// The music looped from `first` seconds on, `seconds` long, as a 16-bit WAV
// file. False when the music cannot be decoded or the file not written.
bool writeSoundTrack(const std::string& music, double first, double seconds,
                     const std::string& path, std::string& why) {
  platform::Mp3Decoder decoder;
  if (!decoder.open(music)) {
    why = decoder.error();
    return false;
  }
  // A frame is one 2-byte sample per channel, so the buffer fits the whole track: 1,000,000 stereo
  // frames take 4,000,000 bytes.
  const int channels = decoder.channels();
  const long rate = decoder.rate();
  const std::int64_t loop = decoder.frames();
  if (loop <= 0) {
    why = music + " holds no sound";
    return false;
  }
  std::vector<std::uint8_t> pcm(size_t(loop) * channels * 2);
  size_t filled = 0;
  // read may return less than asked, so it is called until the buffer is full or it returns 0.
  // have counts only the whole frames decoded, which may be fewer than frames() reported.
  while (filled < pcm.size()) {
    size_t n = decoder.read(pcm.data() + filled, pcm.size() - filled);
    if (n == 0) break;
    filled += n;
  }
  pcm.resize(filled);
  const std::int64_t have = std::int64_t(filled / (channels * 2));
  if (have <= 0) {
    why = music + " could not be decoded";
    return false;
  }
  // start is the offset into the loop: at 44100 Hz, first = 70 s over a 60 s track gives 3,087,000
  // % 2,646,000 = 441,000, ten seconds in. A negative remainder is moved up by have.
  const std::int64_t count = std::llround(seconds * rate);
  std::int64_t start = std::llround(first * rate) % have;
  if (start < 0) start += have;

  std::vector<std::uint8_t> header;
  // The RIFF size counts everything after its own 8 bytes, hence 36 plus the data. Stereo at 44100
  // Hz gives a byte rate of 176,400 and a block of 4 bytes.
  const std::uint32_t dataBytes = std::uint32_t(count * channels * 2);
  header.insert(header.end(), {'R', 'I', 'F', 'F'});
  put32(header, 36 + dataBytes);
  header.insert(header.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(header, 16);
  put16(header, 1);  // PCM
  put16(header, std::uint16_t(channels));
  put32(header, std::uint32_t(rate));
  put32(header, std::uint32_t(rate * channels * 2));
  put16(header, std::uint16_t(channels * 2));
  put16(header, 16);
  header.insert(header.end(), {'d', 'a', 't', 'a'});
  put32(header, dataBytes);

  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    why = path + ": " + std::strerror(errno);
    return false;
  }
  bool ok = std::fwrite(header.data(), 1, header.size(), file) == header.size();
  const size_t frameBytes = size_t(channels) * 2;
  // The loop, as in the player: after the last sample comes the first.
  for (std::int64_t written = 0, at = start; ok && written < count;) {
    // Each pass writes up to the end of the decoded track, then at wraps to 0: with have = 100,
    // start = 90 and count = 150, the passes write 10, 100 and 40 frames.
    const std::int64_t run = std::min(count - written, have - at);
    ok = std::fwrite(pcm.data() + size_t(at) * frameBytes, frameBytes, size_t(run), file) ==
         size_t(run);
    written += run;
    at = (at + run) % have;
  }
  // fclose runs even after a failed write, and its own failure also counts.
  ok = (std::fclose(file) == 0) && ok;
  if (!ok) why = path + ": cannot write the sound track";
  return ok;
}

// %.17g keeps enough digits for a double to round-trip, so ffmpeg gets the exact ratio, such as
// "60000/1001", and not a rounded decimal.
std::string rate(double numerator, double denominator) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g/%.17g", numerator, denominator);
  return text;
}

double now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// >>writer

VideoWriter::~VideoWriter() {
  // Something is still open only if neither finish nor fail ran after start. Closing the pipe
  // first ends ffmpeg's input, so the waitpid that follows can return.
  if (pipe_ >= 0 || pid_ > 0) {
    if (pipe_ >= 0) close(pipe_);
    pipe_ = -1;
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    pid_ = -1;
    cleanUp();
    removePart();
  }
}

void VideoWriter::cleanUp() {
  if (!audioPath_.empty()) std::remove(audioPath_.c_str());
  if (!logPath_.empty()) std::remove(logPath_.c_str());
}

// Closing the pipe before waitpid ends ffmpeg's input so it can exit. Its exit status and its log,
// with trailing line ends removed, are then added to the message.
bool VideoWriter::fail(const std::string& message) {
  error_ = message;
  if (pipe_ >= 0) close(pipe_);
  pipe_ = -1;
  int status = 0;
  if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_) {
    if (WIFEXITED(status)) {
      error_ += " (it exited with status " + std::to_string(WEXITSTATUS(status)) + ")";
    } else if (WIFSIGNALED(status)) {
      error_ += " (it was ended by signal " + std::to_string(WTERMSIG(status)) + ")";
    }
  }
  pid_ = -1;
  if (!logPath_.empty()) {
    std::string log = readWhole(logPath_);
    while (!log.empty() && (log.back() == '\n' || log.back() == '\r')) log.pop_back();
    if (!log.empty()) error_ += "\nffmpeg said:\n" + log;
  }
  cleanUp();
  removePart();
  return false;
}

void VideoWriter::removePart() {
  // Only the file ffmpeg was writing; anything else by that name is not ours.
  std::error_code ignored;
  if (!partPath_.empty() && std::filesystem::is_regular_file(partPath_, ignored)) {
    std::filesystem::remove(partPath_, ignored);
  }
}

bool VideoWriter::start(const VideoSettings& settings) {
  settings_ = settings;
  // frameBytes_ is what each write sends: 640×480 gives 921,600 bytes. The sound lasts as long as
  // the video: 3600 frames at 60000/1001 fps is about 60.06 s.
  frameBytes_ = size_t(settings.width) * settings.height * 3;
  partPath_ = settings.output + ".part";
  const double fps = settings.fpsNumerator / settings.fpsDenominator;
  const double seconds = double(settings.frames) / fps;

  audioPath_ = settings.output + ".sound.wav";
  std::string why;
  // A missing sound track is reported but not fatal. audioPath_ is cleared so cleanUp does not
  // remove that path again.
  if (!writeSoundTrack(settings.music, settings.firstTime, seconds, audioPath_, why)) {
    std::remove(audioPath_.c_str());
    audioPath_.clear();
    std::fprintf(stderr, "kelpa-capture: no sound in the video: %s\n", why.c_str());
  }

  // mkstemp replaces the X's in place, so logTemplate then holds the name of the file it created.
  char logTemplate[] = "/tmp/kelpa-ffmpeg-XXXXXX";
  const int logFd = mkstemp(logTemplate);
  if (logFd < 0) return fail(std::string("cannot make a log file: ") + std::strerror(errno));
  logPath_ = logTemplate;

  int fds[2];
  // O_CLOEXEC keeps ffmpeg from inheriting the write end. Otherwise the child would hold it open
  // itself and never see end of input.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    close(logFd);
    return fail(std::string("cannot make a pipe: ") + std::strerror(errno));
  }
  const std::string size = std::to_string(settings.width) + "x" + std::to_string(settings.height);
  std::vector<std::string> args = {settings.ffmpeg,
                                   "-hide_banner",
                                   "-loglevel",
                                   "error",
                                   "-y",
                                   "-f",
                                   "rawvideo",
                                   "-pix_fmt",
                                   "rgb24",
                                   "-video_size",
                                   size,
                                   "-framerate",
                                   rate(settings.fpsNumerator, settings.fpsDenominator),
                                   "-i",
                                   "pipe:0"};
  if (hasAudio()) args.insert(args.end(), {"-i", audioPath_});
  args.insert(args.end(), {"-map", "0:v:0"});
  if (hasAudio()) args.insert(args.end(), {"-map", "1:a:0", "-c:a", "aac", "-b:a", "192k"});
  args.insert(args.end(), {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt",
                           "yuv420p", "-movflags", "+faststart", "-f", "mp4", partPath_});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, logFd, 2);
  pid_t pid = -1;
  const int spawned =
      posix_spawnp(&pid, settings.ffmpeg.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // These copies close whether or not the spawn worked. pipe_ is set before the check so that fail
  // closes the write end too.
  close(fds[0]);
  close(logFd);
  pipe_ = fds[1];
  if (spawned != 0) {
    return fail("cannot run " + settings.ffmpeg + ": " + std::strerror(spawned) +
                (spawned == ENOENT ? " (install the ffmpeg package)" : ""));
  }
  pid_ = pid;
  return true;
}

bool VideoWriter::write(const std::uint8_t* rgb) {
  size_t done = 0;
  // A pipe write may take only part of a frame, so the loop goes on until every byte is sent,
  // retrying after a signal interrupts it.
  while (done < frameBytes_) {
    const ssize_t n = ::write(pipe_, rgb + done, frameBytes_ - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail("ffmpeg stopped reading frames");
    done += size_t(n);
  }
  return true;
}

// pid_ is cleared before waiting, so fail does not wait a second time. Only a zero exit status
// lets the .part file replace the output, and clearing partPath_ keeps the destructor from
// removing anything afterwards.
bool VideoWriter::finish() {
  close(pipe_);
  pipe_ = -1;
  int status = 0;
  const pid_t pid = pid_;
  pid_ = -1;
  if (waitpid(pid, &status, 0) != pid) return fail("lost track of ffmpeg");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    pid_ = -1;
    return fail(WIFEXITED(status)
                    ? "ffmpeg failed with status " + std::to_string(WEXITSTATUS(status))
                    : "ffmpeg was killed");
  }
  if (std::rename(partPath_.c_str(), settings_.output.c_str()) != 0)
    return fail(settings_.output + ": " + std::strerror(errno));
  cleanUp();
  partPath_.clear();
  return true;
}

// >>progress

Progress::Progress(long total) : total_(total), terminal_(isatty(2) != 0), started_(now()) {}

// fps is the average since construction and eta the time the remaining frames take at that rate:
// 300 of 1200 frames in 10 s gives 30 fps and an ETA of 30 s.
void Progress::frameDone() {
  ++done_;
  const double t = now();
  const double elapsed = t - started_;
  const double fps = elapsed > 0 ? done_ / elapsed : 0;
  const double eta = fps > 0 ? (total_ - done_) / fps : 0;
  if (terminal_) {
    // The bar is redrawn in place at most every 0.1 s, but the last frame always draws. filled
    // scales done_ to 30 columns: 300 of 1200 frames gives 7.
    if (done_ != total_ && t - lastDraw_ < 0.1) return;
    lastDraw_ = t;
    const int width = 30;
    const int filled = total_ > 0 ? int(width * done_ / total_) : width;
    std::fprintf(stderr, "\r[%.*s%*s] %ld/%ld frames  %5.1f fps  ETA %d:%02d ", filled,
                 "##############################", width - filled, "", done_, total_, fps,
                 int(eta) / 60, int(eta) % 60);
    std::fflush(stderr);
  } else {
    // Without a terminal, a line is printed only when the completed tenth changes: with 1200
    // frames, that happens at frames 120, 240 and so on.
    const int tenth = total_ > 0 ? int(10 * done_ / total_) : 10;
    if (tenth == lastTenth_) return;
    lastTenth_ = tenth;
    std::fprintf(stderr, "kelpa-capture: %ld/%ld frames (%d%%), %.1f fps, ETA %d s\n", done_,
                 total_, tenth * 10, fps, int(std::lround(eta)));
  }
}

void Progress::finish() {
  if (terminal_ && lastDraw_ >= 0) std::fputc('\n', stderr);
}

}  // namespace kelpa::capture
