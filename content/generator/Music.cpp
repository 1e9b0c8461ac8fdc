// Two pieces of music, rendered into a circular buffer so that the end flows into the start: every
// note's tail that runs past the end is added at the beginning. The loop length is chosen one
// frame short of a whole number of the player's 4096-frame blocks, so the player's restart (which
// fills the rest of the last block with silence) leaves a gap of a single frame.
#include <algorithm>
#include <cmath>

#include "Audio.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr int kBlock = 4096;

double Freq(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

double Hash(uint32_t n) {
  n = (n ^ 61u) ^ (n >> 16);
  n *= 9u;
  n ^= n >> 4;
  n *= 0x27d4eb2du;
  n ^= n >> 15;
  return (n & 0xFFFFFF) / double(0xFFFFFF) * 2 - 1;
}

// One sample of a voice at time t (s) into a note of the given length (s).
double VoiceSample(TVoice v, double f, double t, double len, uint32_t seed) {
  switch (v) {
    case TVoice::Pad: {
      const double env = std::min(1.0, t / 0.35) * (t < len ? 1.0 : std::exp(-(t - len) / 0.5));
      double s = 0;
      for (int k = 1; k <= 5; ++k)
        s += std::sin(2 * kPi * f * k * t * (1 + 0.0015 * (k - 3))) / (k * k) +
             std::sin(2 * kPi * f * k * 1.003 * t) / (k * k * 2);
      return 0.22 * env * s;
    }
    case TVoice::Pluck: {
      double s = 0;
      for (int k = 1; k <= 6; ++k) s += std::sin(2 * kPi * f * k * t) * std::exp(-t * (2.2 + k * 1.6)) / k;
      return 0.5 * std::min(1.0, t / 0.004) * s;
    }
    case TVoice::Bell: {
      const double idx = 2.2 * std::exp(-t * 3);
      return 0.35 * std::exp(-t * 1.6) * std::sin(2 * kPi * f * t + idx * std::sin(2 * kPi * f * 3.5 * t)) *
             std::min(1.0, t / 0.003);
    }
    case TVoice::Bass: {
      const double env = std::min(1.0, t / 0.01) * std::exp(-t * 1.8) * (t < len ? 1.0 : std::exp(-(t - len) / 0.08));
      return 0.55 * env * (std::sin(2 * kPi * f * t) + 0.3 * std::sin(4 * kPi * f * t));
    }
    case TVoice::Flute: {
      const double env = std::min(1.0, t / 0.06) * (t < len ? 1.0 : std::exp(-(t - len) / 0.12));
      const double vib = 1 + 0.006 * std::sin(2 * kPi * 5.2 * t) * std::min(1.0, t / 0.4);
      const double ph = 2 * kPi * f * vib * t;
      return 0.3 * env * (std::sin(ph) + 0.22 * std::sin(2 * ph) + 0.06 * std::sin(3 * ph) +
                          0.02 * Hash(seed + uint32_t(t * kRate)));
    }
    case TVoice::Kick: {
      const double pf = 48 + 90 * std::exp(-t * 30);
      return 0.8 * std::exp(-t * 9) * std::sin(2 * kPi * pf * t);
    }
    case TVoice::Hat:
      return 0.12 * std::exp(-t * 60) * Hash(seed * 7919u + uint32_t(t * kRate));
  }
  return 0;
}

double TailOf(TVoice v) {
  switch (v) {
    case TVoice::Pad: return 2.5;
    case TVoice::Pluck: return 1.6;
    case TVoice::Bell: return 2.5;
    case TVoice::Bass: return 0.5;
    case TVoice::Flute: return 0.6;
    case TVoice::Kick: return 0.4;
    case TVoice::Hat: return 0.1;
  }
  return 1;
}

double PanOf(TVoice v) {
  switch (v) {
    case TVoice::Pluck: return -0.35;
    case TVoice::Bell: return 0.4;
    case TVoice::Flute: return 0.15;
    case TVoice::Hat: return 0.3;
    default: return 0;
  }
}

}  // namespace

TSound Render(const char16_t* name, double bpm, double beats, const std::vector<TNote>& notes) {
  // Whole blocks minus one frame, with the tempo stretched very slightly to fit.
  const double wanted = beats * 60.0 / bpm * kRate;
  const long blocks = std::lround((wanted + 1) / kBlock);
  const long frames = blocks * kBlock - 1;
  const double spb = double(frames) / kRate / beats;  // seconds per beat
  std::vector<double> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
  uint32_t seed = 1;
  for (const TNote& n : notes) {
    const double f = Freq(n.Midi), start = n.Beat * spb, len = n.Length * spb;
    const long first = std::lround(start * kRate);
    const long count = std::lround((len + TailOf(n.Voice)) * kRate);
    const double pan = PanOf(n.Voice);
    const double gl = n.Gain * std::sqrt(0.5 * (1 - pan)), gr = n.Gain * std::sqrt(0.5 * (1 + pan));
    for (long i = 0; i < count; ++i) {
      const double s = VoiceSample(n.Voice, f, double(i) / kRate, len, seed);
      const size_t at = size_t((first + i) % frames);
      left[at] += s * gl;
      right[at] += s * gr;
    }
    ++seed;
  }
  // A small room: feedback echoes around the loop, run twice so the loop's start hears its end.
  const long d1 = long(0.113 * kRate), d2 = long(0.171 * kRate);
  std::vector<double> wl(left), wr(right);
  for (int pass = 0; pass < 2; ++pass)
    for (long i = 0; i < frames; ++i) {
      const size_t a = size_t(i), b1 = size_t((i - d1 + frames) % frames), b2 = size_t((i - d2 + frames) % frames);
      wl[a] = left[a] + 0.28 * wr[b1] + 0.18 * wl[b2];
      wr[a] = right[a] + 0.28 * wl[b1] + 0.18 * wr[b2];
    }
  TSound sound{"bgm", name, 2, {}};
  sound.Samples.resize(size_t(frames) * 2);
  for (long i = 0; i < frames; ++i) {
    // A 3 ms dip around the loop point hides the single frame of silence the player inserts.
    const long edge = std::min(i, frames - 1 - i);
    const double dip = edge < 132 ? 0.5 - 0.5 * std::cos(kPi * edge / 132.0) : 1.0;
    sound.Samples[size_t(i) * 2] = float(wl[size_t(i)] * dip);
    sound.Samples[size_t(i) * 2 + 1] = float(wr[size_t(i)] * dip);
  }
  Normalise(sound.Samples, 0.7f);
  return sound;
}

std::vector<int> Triad(int root, bool minor) { return {root, root + (minor ? 3 : 4), root + 7}; }

namespace {

std::vector<TNote> TitleTheme() {
  // D major, 8 bars of 4 beats: D Bm G A | D Bm Em-A D.
  const int roots[8] = {50, 47, 43, 45, 50, 47, 52, 50};
  const bool minor[8] = {false, true, false, false, false, true, true, false};
  std::vector<TNote> n;
  for (int bar = 0; bar < 8; ++bar) {
    const auto tri = Triad(roots[bar] + 12, minor[bar]);
    for (int t : tri) n.push_back({bar * 4.0, 3.8, t, TVoice::Pad, 0.5});
    n.push_back({bar * 4.0, 3.5, roots[bar] - 12, TVoice::Bass, 0.5});
    // A slow harp arpeggio.
    const int arp[8] = {tri[0] + 12, tri[1] + 12, tri[2] + 12, tri[0] + 24, tri[2] + 12, tri[1] + 12, tri[0] + 12, tri[1] + 12};
    for (int i = 0; i < 8; ++i) n.push_back({bar * 4.0 + i * 0.5, 0.5, arp[i], TVoice::Pluck, 0.32});
  }
  // Melody (beat, length, note) on a bell.
  const double mel[][3] = {{0, 1.5, 78},  {1.5, 0.5, 76}, {2, 2, 74},    {4, 1.5, 73},  {5.5, 0.5, 74}, {6, 2, 71},
                           {8, 1, 71},    {9, 1, 74},     {10, 2, 79},   {12, 1.5, 78}, {13.5, 0.5, 76}, {14, 2, 76},
                           {16, 1.5, 78}, {17.5, 0.5, 79}, {18, 2, 81},  {20, 1, 78},   {21, 1, 74},   {22, 2, 71},
                           {24, 1, 79},   {25, 1, 78},    {26, 1, 76},   {27, 1, 73},   {28, 4, 74}};
  for (auto& m : mel) n.push_back({m[0], m[1], int(m[2]), TVoice::Bell, 0.55});
  return n;
}

std::vector<TNote> FieldTheme() {
  // C major, 8 bars: C Am F G | C Am Dm G.
  const int roots[8] = {48, 45, 41, 43, 48, 45, 50, 43};
  const bool minor[8] = {false, true, false, false, false, true, true, false};
  std::vector<TNote> n;
  for (int bar = 0; bar < 8; ++bar) {
    const auto tri = Triad(roots[bar] + 12, minor[bar]);
    for (int i = 0; i < 8; ++i) n.push_back({bar * 4.0 + i * 0.5, 0.5, tri[i % 3] + 12 * (i / 3 % 2), TVoice::Pluck, 0.3});
    n.push_back({bar * 4.0, 1.5, roots[bar] - 12, TVoice::Bass, 0.55});
    n.push_back({bar * 4.0 + 2, 1.5, roots[bar] - 5, TVoice::Bass, 0.45});
    for (int b = 0; b < 4; ++b) {
      if (b % 2 == 0) n.push_back({bar * 4.0 + b, 0.2, 36, TVoice::Kick, 0.5});
      n.push_back({bar * 4.0 + b + 0.5, 0.1, 90, TVoice::Hat, 0.6});
    }
  }
  const double mel[][3] = {{0, 1, 72},    {1, 0.5, 74},  {1.5, 0.5, 76}, {2, 2, 79},    {4, 1, 76},    {5, 1, 72},
                           {6, 2, 69},    {8, 1, 69},    {9, 0.5, 72},   {9.5, 0.5, 74}, {10, 2, 77},  {12, 1.5, 74},
                           {13.5, 0.5, 76}, {14, 2, 74}, {16, 1, 79},    {17, 0.5, 77}, {17.5, 0.5, 76}, {18, 2, 72},
                           {20, 1, 76},   {21, 1, 72},   {22, 2, 69},    {24, 1, 74},   {25, 1, 77},   {26, 2, 81},
                           {28, 1, 79},   {29, 1, 74},   {30, 2, 71}};
  for (auto& m : mel) n.push_back({m[0], m[1], int(m[2]), TVoice::Flute, 0.5});
  return n;
}
}  // namespace

std::vector<TSound> MakeMusic() {
  std::vector<TSound> all;
  all.push_back(Render(u"bgm001.ogg", 76, 32, TitleTheme()));
  all.push_back(Render(u"bgm002.ogg", 104, 32, FieldTheme()));
  return all;
}
