// The demo's music: an original piece in A minor at 120 BPM, 48 bars of 4/4
// (96 s), synthesised note by note and encoded with LAME. Bars are 2 s, so a
// script's cuts on even seconds land on bars.
//
//   bars  0- 7  intro     pads, then a plucked arpeggio and hats
//   bars  8-15  groove    kick, bass, hats, snare from bar 12
//   bars 16-23  theme     lead melody over the groove
//   bars 24-27  build-up  snare roll and a noise riser, the kick stops
//   bars 28-39  drop      crash, driving bass, second melody, everything up
//   bars 40-47  outro     the drums thin out, pads lead back into bar 0
//
// Every note is written modulo the length of the piece, so the tails of the
// last bar ring on into the first and the loop has no seam.
#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "assets.h"
#include "canvas.h"

namespace kelpa::assets {

namespace {

constexpr int kRate = 44100;
constexpr double kBeat = kBarSeconds / 4;
constexpr double kStep = kBeat / 4;  // a sixteenth note, seconds
constexpr float kTwoPi = 6.2831853f;

float midiHz(int note) { return 440.0f * std::pow(2.0f, (note - 69) / 12.0f); }

// Stereo float mix of the whole piece; writes wrap around the end.
class Mix {
 public:
  explicit Mix(int frames) : frames_(frames), left_(frames), right_(frames) {}
  int frames() const { return frames_; }
  void add(long frame, float l, float r) {
    long i = frame % frames_;
    if (i < 0) i += frames_;
    left_[i] += l;
    right_[i] += r;
  }
  const std::vector<float>& left() const { return left_; }
  const std::vector<float>& right() const { return right_; }

 private:
  int frames_;
  std::vector<float> left_, right_;
};

long frameAt(double seconds) { return std::lround(seconds * kRate); }

// Equal-power pan, p from -1 (left) to 1 (right).
void panGains(float p, float& l, float& r) {
  float a = (p + 1) * 0.25f * 3.14159265f;
  l = std::cos(a);
  r = std::sin(a);
}

// Band-limited sawtooth (polyBLEP), phase in [0, 1).
float saw(float phase, float increment) {
  float v = 2 * phase - 1;
  if (phase < increment) {
    float t = phase / increment;
    v -= t + t - t * t - 1;
  } else if (phase > 1 - increment) {
    float t = (phase - 1) / increment;
    v -= t * t + t + t + 1;
  }
  return v;
}

struct OnePole {
  float y = 0;
  float run(float x, float coefficient) { return y += coefficient * (x - y); }
};

float lowpassCoefficient(float hz) { return 1 - std::exp(-kTwoPi * hz / kRate); }

// >>drums

void kick(Mix& mix, double at, float gain) {
  long start = frameAt(at);
  float phase = 0;
  for (int i = 0; i < kRate * 0.4; ++i) {
    float t = float(i) / kRate;
    float hz = 48 + 130 * std::exp(-t * 28);
    phase += hz / kRate;
    float v = std::sin(kTwoPi * phase) * std::exp(-t * 6.5f);
    v += 0.3f * std::exp(-t * 400);  // the beater's click
    v = std::tanh(v * 1.6f) * gain;
    mix.add(start + i, v, v);
  }
}

void snare(Mix& mix, double at, float gain, Random& noise) {
  long start = frameAt(at);
  OnePole low;
  float phase = 0;
  for (int i = 0; i < kRate * 0.25; ++i) {
    float t = float(i) / kRate;
    float n = noise.signedUnit();
    float bright = n - low.run(n, lowpassCoefficient(1500));
    phase += 185.0f / kRate;
    float v =
        bright * std::exp(-t * 16) * 0.8f + std::sin(kTwoPi * phase) * std::exp(-t * 25) * 0.5f;
    v *= gain;
    mix.add(start + i, v * 0.95f, v);
  }
}

void hat(Mix& mix, double at, float gain, bool open, Random& noise) {
  long start = frameAt(at);
  OnePole low;
  float decay = open ? 9.0f : 55.0f;
  int length = int(kRate * (open ? 0.35 : 0.08));
  for (int i = 0; i < length; ++i) {
    float t = float(i) / kRate;
    float n = noise.signedUnit();
    float v = (n - low.run(n, lowpassCoefficient(7000))) * std::exp(-t * decay) * gain;
    mix.add(start + i, v * 0.8f, v);
  }
}

void crash(Mix& mix, double at, float gain, Random& noise) {
  long start = frameAt(at);
  OnePole low;
  for (int i = 0; i < kRate * 2.5; ++i) {
    float t = float(i) / kRate;
    float nl = noise.signedUnit(), nr = noise.signedUnit();
    float hl = nl - low.run(nl, lowpassCoefficient(4000));
    float env = std::exp(-t * 1.8f) * gain;
    mix.add(start + i, hl * env, (nr * 0.6f + hl * 0.4f) * env);
  }
}

// Filtered noise rising in level and brightness over `length` seconds.
void riser(Mix& mix, double at, double length, float gain, Random& noise) {
  long start = frameAt(at);
  int frames = int(length * kRate);
  OnePole a, b;
  for (int i = 0; i < frames; ++i) {
    float k = float(i) / frames;
    float c = lowpassCoefficient(300 + 9000 * k * k);
    float n = noise.signedUnit();
    float v = b.run(a.run(n, c), c) * k * k * gain * 2.2f;
    float l, r;
    panGains(std::sin(k * 20) * 0.6f, l, r);
    mix.add(start + i, v * l, v * r);
  }
}

// >>tonal

// Detuned saws through a soft low-pass: pads and chords.
void pad(Mix& mix, double at, double length, const std::vector<int>& notes, float gain,
         float brightness) {
  long start = frameAt(at);
  int frames = int(length * kRate);
  int release = kRate / 2;
  const float detune[3] = {-0.08f, 0.0f, 0.07f};
  const float pan[3] = {-0.7f, 0.0f, 0.7f};
  for (size_t n = 0; n < notes.size(); ++n) {
    for (int d = 0; d < 3; ++d) {
      float hz = midiHz(notes[n]) * std::pow(2.0f, detune[d] / 12);
      float inc = hz / kRate, phase = float((n * 3 + d) * 0.137) - int((n * 3 + d) * 0.137);
      float l, r;
      panGains(pan[d], l, r);
      OnePole f1, f2;
      float c = lowpassCoefficient(brightness);
      for (int i = 0; i < frames + release; ++i) {
        float t = float(i) / kRate;
        float env = std::min(1.0f, t / 0.3f);
        if (i > frames) env *= 1 - float(i - frames) / release;
        float v = f2.run(f1.run(saw(phase, inc), c), c) * env * gain / notes.size();
        phase += inc;
        if (phase >= 1) phase -= 1;
        mix.add(start + i, v * l, v * r);
      }
    }
  }
}

// Saw plus sub sine with a plucky filter envelope.
void bass(Mix& mix, double at, double length, int note, float gain) {
  long start = frameAt(at);
  int frames = int(length * kRate);
  float hz = midiHz(note), inc = hz / kRate, phase = 0;
  OnePole f1, f2;
  for (int i = 0; i < frames; ++i) {
    float t = float(i) / kRate;
    float c = lowpassCoefficient(180 + 1400 * std::exp(-t * 12));
    float env = std::min(1.0f, t * 400) * std::min(1.0f, float(frames - i) / 200);
    float v = f2.run(f1.run(saw(phase, inc), c), c) * 0.8f + std::sin(kTwoPi * phase) * 0.6f;
    phase += inc;
    if (phase >= 1) phase -= 1;
    v *= env * gain;
    mix.add(start + i, v, v);
  }
}

// Short bright note with an echo: the arpeggio and the lead.
void pluck(Mix& mix, double at, double length, int note, float gain, float pan, bool lead) {
  float hz = midiHz(note), inc = hz / kRate;
  int frames = int((length + (lead ? 0.15 : 0.3)) * kRate);
  // Dotted-eighth echoes, alternating sides.
  for (int echo = 0; echo < 4; ++echo) {
    long start = frameAt(at + echo * kStep * 3);
    float g = gain * std::pow(lead ? 0.42f : 0.35f, float(echo));
    float l, r;
    panGains(echo == 0 ? pan : (echo % 2 ? -0.6f : 0.6f), l, r);
    float phase = 0, vib = 0;
    OnePole f1, f2;
    for (int i = 0; i < frames; ++i) {
      float t = float(i) / kRate;
      float env;
      if (lead)
        env = std::min(1.0f, t * 200) * (t < length ? 1.0f - 0.3f * (t / float(length))
                                                    : 0.7f * std::exp(-(t - float(length)) * 30));
      else
        env = std::min(1.0f, t * 500) * std::exp(-t * 9);
      float c = lowpassCoefficient(lead ? 3500 : 600 + 5000 * std::exp(-t * 14));
      vib += (lead && t > 0.15f ? 5.5f : 0.0f) / kRate;
      float w = inc * (1 + 0.004f * std::sin(kTwoPi * vib));
      float square = phase < 0.5f ? 1.0f : -1.0f;
      float raw = lead ? 0.6f * saw(phase, w) + 0.4f * square : saw(phase, w);
      float v = f2.run(f1.run(raw, c), c) * env * g;
      phase += w;
      if (phase >= 1) phase -= 1;
      mix.add(start + i, v * l, v * r);
    }
  }
}

// >>arrangement

struct Chord {
  int bass;
  std::vector<int> pad;
  std::vector<int> arp;
};

// Am, F, C, G: one chord per bar.
const Chord kChords[4] = {
    {33, {57, 60, 64}, {69, 72, 76, 72}},
    {29, {53, 57, 60}, {65, 69, 72, 69}},
    {36, {55, 60, 64}, {67, 72, 76, 72}},
    {31, {55, 59, 62}, {67, 71, 74, 71}},
};

struct Note {
  int step, length, note;  // in sixteenths from the phrase start
};

// Four-bar melodies: the theme and the drop's higher answer.
const std::vector<Note> kTheme = {
    {0, 4, 76},  {4, 2, 74},  {6, 2, 72},  {8, 4, 74},  {12, 4, 69}, {16, 4, 72},
    {20, 2, 74}, {22, 2, 76}, {24, 8, 77}, {32, 4, 79}, {36, 2, 76}, {38, 2, 72},
    {40, 6, 76}, {46, 2, 74}, {48, 4, 74}, {52, 2, 71}, {54, 2, 74}, {56, 8, 79},
};
const std::vector<Note> kAnswer = {
    {0, 2, 81},  {2, 2, 79},  {4, 2, 76},  {6, 2, 79},  {8, 4, 81},  {12, 4, 84}, {16, 6, 84},
    {22, 2, 81}, {24, 4, 77}, {28, 4, 81}, {32, 2, 79}, {34, 2, 76}, {36, 2, 79}, {38, 2, 84},
    {40, 8, 84}, {48, 4, 83}, {52, 4, 79}, {56, 4, 74}, {60, 4, 71},
};

void phrase(Mix& mix, double at, const std::vector<Note>& notes, float gain) {
  for (const Note& n : notes)
    pluck(mix, at + n.step * kStep, n.length * kStep * 0.9, n.note, gain, 0.1f, true);
}

void arrange(Mix& mix) {
  Random noise(0x6B656C70);  // "kelp"
  for (int bar = 0; bar < kBars; ++bar) {
    const Chord& chord = kChords[bar % 4];
    double t0 = bar * kBarSeconds;
    bool intro = bar < 8, groove = bar >= 8 && bar < 24, build = bar >= 24 && bar < 28;
    bool drop = bar >= 28 && bar < 40, outro = bar >= 40;

    // Pads everywhere; darker in the intro and outro, open in the drop.
    float brightness = drop ? 2600 : build ? 900 + 400 * (bar - 24) : intro ? 700 : 1100;
    if (outro) brightness = 1100 - 50 * (bar - 40);
    pad(mix, t0, kBarSeconds, chord.pad, drop ? 0.30f : 0.26f, brightness);

    // Arpeggio in sixteenths from bar 4, not in the build-up's last bars.
    bool arp = (bar >= 4 && !(bar >= 26 && bar < 28));
    if (arp)
      for (int s = 0; s < 16; ++s) {
        float g = (intro ? 0.05f + 0.01f * (bar - 4) : drop ? 0.09f : 0.07f);
        if (outro && bar >= 44) g = 0.06f;
        pluck(mix, t0 + s * kStep, kStep, chord.arp[s % 4] + (s >= 8 ? 12 : 0), g,
              (s % 2) ? 0.4f : -0.4f, false);
      }

    // Drums.
    bool kicks = (bar >= 8 && bar < 26) || drop || (outro && bar < 44);
    for (int b = 0; b < 4; ++b) {
      double beat = t0 + b * kBeat;
      if (kicks) kick(mix, beat, drop ? 0.9f : 0.8f);
      if (bar >= 6 && !(bar >= 26 && bar < 28) && bar < 46) {
        float g = intro ? 0.10f : 0.16f;
        hat(mix, beat + kBeat / 2, g, drop || bar >= 16, noise);
        if (groove || drop) {
          hat(mix, beat + kStep, 0.06f, false, noise);
          hat(mix, beat + 3 * kStep, 0.06f, false, noise);
        }
      }
      if ((b == 1 || b == 3) && ((bar >= 12 && bar < 24) || drop || (outro && bar < 44)))
        snare(mix, beat, 0.5f, noise);
    }
    // The build-up's roll doubles its speed every bar.
    if (build) {
      int hits = 4 << (bar - 24 > 2 ? 2 : bar - 24);
      if (bar == 27) hits = 32;
      for (int h = 0; h < hits; ++h)
        snare(mix, t0 + h * kBarSeconds / hits,
              0.18f + 0.3f * (float(bar - 24) / 4 + float(h) / hits / 4), noise);
      if (bar == 24) riser(mix, t0, 4 * kBarSeconds, 0.25f, noise);
    }
    if (bar == 28 || bar == 36) crash(mix, t0, 0.35f, noise);
    if (bar == 16) crash(mix, t0, 0.2f, noise);
    if (bar == 47) riser(mix, t0, kBarSeconds, 0.12f, noise);

    // Bass: off-beat eighths in the groove, driving sixteenths in the drop.
    if (groove || (outro && bar < 44) || (build && bar < 26)) {
      for (int e = 0; e < 8; ++e)
        if (e % 2 == 1 || e == 0)
          bass(mix, t0 + e * kBeat / 2, kBeat / 2 * 0.9, chord.bass + (e == 5 ? 12 : 0), 0.32f);
    } else if (drop) {
      for (int s = 0; s < 16; ++s)
        if (s % 4 != 0)
          bass(mix, t0 + s * kStep, kStep * 0.85, chord.bass + (s % 8 == 6 ? 12 : 0), 0.34f);
    }
  }
  // Melodies start on four-bar boundaries.
  for (int bar : {16, 20}) phrase(mix, bar * kBarSeconds, kTheme, 0.16f);
  for (int bar : {28, 32}) phrase(mix, bar * kBarSeconds, kAnswer, 0.17f);
  phrase(mix, 36 * kBarSeconds, kTheme, 0.17f);
  phrase(mix, 40 * kBarSeconds, kTheme, 0.11f);
}

// Soft limiter that keeps the mix inside [-1, 1].
void master(Mix& mix, std::vector<short>& interleaved) {
  float peak = 0;
  for (int i = 0; i < mix.frames(); ++i)
    peak = std::max({peak, std::abs(mix.left()[i]), std::abs(mix.right()[i])});
  float drive = peak > 0 ? 1.4f / peak : 1;
  interleaved.resize(size_t(mix.frames()) * 2);
  for (int i = 0; i < mix.frames(); ++i) {
    interleaved[2 * i] = short(std::lround(std::tanh(mix.left()[i] * drive) * 0.85f * 32767));
    interleaved[2 * i + 1] = short(std::lround(std::tanh(mix.right()[i] * drive) * 0.85f * 32767));
  }
}

}  // namespace

bool writeMusic(const std::string& dir, std::string& error) {
  Mix mix(int(kBars * kBarSeconds * kRate));
  arrange(mix);
  std::vector<short> pcm;
  master(mix, pcm);

  lame_global_flags* lame = lame_init();
  if (!lame) {
    error = "cannot start the MP3 encoder";
    return false;
  }
  lame_set_in_samplerate(lame, kRate);
  lame_set_out_samplerate(lame, kRate);
  lame_set_num_channels(lame, 2);
  lame_set_mode(lame, JOINT_STEREO);
  lame_set_brate(lame, 192);
  lame_set_VBR(lame, vbr_off);
  lame_set_quality(lame, 5);
  // The Info tag carries the encoder delay and padding, so that a gapless
  // decoder joins the loop sample-exactly.
  lame_set_bWriteVbrTag(lame, 1);
  if (lame_init_params(lame) < 0) {
    lame_close(lame);
    error = "cannot set up the MP3 encoder";
    return false;
  }
  std::vector<unsigned char> mp3;
  const int chunk = 8192;
  std::vector<unsigned char> buffer(size_t(chunk * 1.25 + 7200));
  for (int offset = 0; offset < mix.frames(); offset += chunk) {
    int n = std::min(chunk, mix.frames() - offset);
    int bytes = lame_encode_buffer_interleaved(lame, pcm.data() + 2 * size_t(offset), n,
                                               buffer.data(), int(buffer.size()));
    if (bytes < 0) break;
    mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + bytes);
  }
  int bytes = lame_encode_flush(lame, buffer.data(), int(buffer.size()));
  if (bytes > 0) mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + bytes);
  // The first frame was reserved for the tag; fill it in now.
  unsigned char tag[2880];
  size_t tagBytes = lame_get_lametag_frame(lame, tag, sizeof tag);
  if (tagBytes > 0 && tagBytes <= mp3.size()) std::copy(tag, tag + tagBytes, mp3.begin());
  lame_close(lame);

  std::string path = dir + "/teenage.mp3", temporary = path + ".part";
  FILE* file = std::fopen(temporary.c_str(), "wb");
  bool ok = file && std::fwrite(mp3.data(), 1, mp3.size(), file) == mp3.size();
  if (file) ok = (std::fclose(file) == 0) && ok;
  if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace kelpa::assets
