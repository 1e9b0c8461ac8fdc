// Effects ("se") and voice lines ("cv"): short synthesised mono sounds.
#include <algorithm>
#include <cmath>

#include "Audio.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

double White(uint32_t n) {
  n ^= n << 13;
  n ^= n >> 17;
  n ^= n << 5;
  n *= 0x9E3779B1u;
  return ((n >> 8) & 0xFFFF) / 32768.0 - 1.0;
}

TSound Mono(const char16_t* name, double seconds) {
  TSound s{"sound", name, 1, {}};
  s.Samples.resize(size_t(seconds * kRate));
  return s;
}

// A looping effect of about the given length, one frame short of whole 4096-frame blocks of the
// player, so that its restart inserts a single frame of silence.
TSound Loop(const char16_t* name, double seconds) {
  TSound s{"sound", name, 1, {}};
  const long blocks = std::lround(seconds * kRate / 4096);
  s.Samples.resize(size_t(blocks * 4096 - 1));
  return s;
}

// A two-pole resonant band-pass filter (centre Hz, bandwidth Hz), stateful.
struct TResonator {
  double A1 = 0, A2 = 0, G = 0, Y1 = 0, Y2 = 0;
  void Set(double centre, double width) {
    const double r = std::exp(-kPi * width / kRate);
    A1 = 2 * r * std::cos(2 * kPi * centre / kRate);
    A2 = -r * r;
    G = 1 - r;
  }
  double Run(double x) {
    const double y = G * x + A1 * Y1 + A2 * Y2;
    Y2 = Y1;
    Y1 = y;
    return y;
  }
};

TSound Click() {
  TSound s = Mono(u"se_click.ogg", 0.09);
  for (size_t i = 0; i < s.Samples.size(); ++i) {
    const double t = double(i) / kRate;
    s.Samples[i] = float(std::exp(-t * 70) * std::sin(2 * kPi * 1760 * t) + 0.4 * std::exp(-t * 400) * White(uint32_t(i + 1)));
  }
  Normalise(s.Samples, 0.6f);
  return s;
}

TSound Hover() {
  TSound s = Mono(u"se_hover.ogg", 0.07);
  for (size_t i = 0; i < s.Samples.size(); ++i) {
    const double t = double(i) / kRate;
    const double env = std::min(1.0, t / 0.004) * std::exp(-t * 60);
    s.Samples[i] = float(env * std::sin(2 * kPi * (2400 + 800 * t / 0.07) * t));
  }
  Normalise(s.Samples, 0.35f);
  return s;
}

TSound Chime() {
  TSound s = Mono(u"se_chime.ogg", 1.6);
  const double notes[][2] = {{0.0, 1318.5}, {0.12, 1975.5}, {0.24, 2637.0}};
  for (size_t i = 0; i < s.Samples.size(); ++i) {
    const double t = double(i) / kRate;
    double v = 0;
    for (auto& n : notes) {
      const double u = t - n[0];
      if (u < 0) continue;
      v += std::exp(-u * 3) * std::sin(2 * kPi * n[1] * u + 1.5 * std::exp(-u * 5) * std::sin(2 * kPi * n[1] * 2.4 * u));
    }
    s.Samples[i] = float(v * std::min(1.0, t / 0.002));
  }
  Normalise(s.Samples, 0.55f);
  return s;
}

// A wind loop: noise through a resonance that sweeps slowly; the sweep's period divides the length
// and the filter runs twice around the loop, so the end meets the start.
TSound Wind() {
  TSound s = Loop(u"se_wind.ogg", 6.0);
  const size_t n = s.Samples.size();
  TResonator r;
  std::vector<double> out(n);
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < n; ++i) {
      const double t = double(i) / double(n);
      r.Set(420 + 260 * std::sin(2 * kPi * t * 2) + 120 * std::sin(2 * kPi * t * 3), 90);
      out[i] = r.Run(White(uint32_t(i * 3 + 7))) * (0.6 + 0.4 * std::sin(2 * kPi * t * 3 + 1));
    }
  for (size_t i = 0; i < n; ++i) s.Samples[i] = float(out[i]);
  Normalise(s.Samples, 0.45f);
  return s;
}

// Crickets: trains of short high chirps, three insects at their own rates, whole trains per loop.
TSound Crickets() {
  TSound s = Loop(u"se_evening.ogg", 4.0);
  const double n = double(s.Samples.size()), seconds = n / kRate;
  // Trains per loop and carrier cycles per loop are whole numbers, so the loop is seamless.
  const double trains[3] = {4, 3, 5};
  const double carriers[3] = {std::round(4200 * seconds), std::round(4650 * seconds), std::round(3900 * seconds)};
  for (size_t i = 0; i < s.Samples.size(); ++i) {
    const double u = double(i) / n;
    double v = 0;
    for (int k = 0; k < 3; ++k) {
      const double train = std::fmod(u * trains[k] + k * 0.31, 1.0);
      if (train > 0.35 * trains[k] / 4) continue;
      const double pulse = std::fmod(train * 32 * 4 / trains[k], 1.0);
      v += (pulse < 0.5 ? std::sin(kPi * pulse * 2) : 0) * std::sin(2 * kPi * carriers[k] * u) * (0.7 + 0.1 * k);
    }
    s.Samples[i] = float(v);
  }
  Normalise(s.Samples, 0.3f);
  return s;
}

TSound Thunder() {
  TSound s = Mono(u"se_thunder.ogg", 3.0);
  double low = 0, low2 = 0;
  for (size_t i = 0; i < s.Samples.size(); ++i) {
    const double t = double(i) / kRate;
    const double x = White(uint32_t(i + 99));
    low += (x - low) * 0.02;
    low2 += (low - low2) * 0.05;
    const double crack = std::exp(-t * 25) * x;
    const double rumble = low2 * 9 * std::exp(-t * 1.2) * (0.7 + 0.3 * std::sin(2 * kPi * 3.3 * t));
    s.Samples[i] = float(0.5 * crack + rumble * std::min(1.0, t / 0.05));
  }
  Normalise(s.Samples, 0.75f);
  return s;
}

// Voice lines: a pitch contour and a row of syllables, each a consonant (noise of a colour) and a
// vowel, synthesised as harmonics of the pitch shaped by the vowel's formants.
struct TSyllable {
  char Consonant;  // 0, 'k', 's', 't', 'h', 'n', 'm', 'r', 'y', 'w'
  char Vowel;      // 'a', 'i', 'u', 'e', 'o'
  double Length;   // s
};

void Formants(char v, double f[3]) {
  switch (v) {
    case 'a': f[0] = 850; f[1] = 1350; f[2] = 2800; break;
    case 'i': f[0] = 330; f[1] = 2500; f[2] = 3200; break;
    case 'u': f[0] = 380; f[1] = 1500; f[2] = 2700; break;
    case 'e': f[0] = 560; f[1] = 2100; f[2] = 2900; break;
    default: f[0] = 560; f[1] = 950; f[2] = 2800; break;
  }
}

TSound Voice(const char16_t* name, double basePitch, double lift, const std::vector<TSyllable>& syllables) {
  double total = 0.1;
  for (const TSyllable& s : syllables) total += s.Length;
  TSound out = Mono(name, total + 0.15);
  size_t pos = size_t(0.05 * kRate);
  double phase[40] = {};
  double prev[3] = {560, 950, 2800};
  for (size_t k = 0; k < syllables.size(); ++k) {
    const TSyllable& syl = syllables[k];
    double target[3];
    Formants(syl.Vowel, target);
    const size_t len = size_t(syl.Length * kRate);
    const size_t cons = syl.Consonant ? size_t(0.045 * kRate) : 0;
    TResonator noiseBand;
    const double colour = syl.Consonant == 's' ? 5200 : syl.Consonant == 'h' ? 1800 : syl.Consonant == 'k' ? 2600
                          : syl.Consonant == 't' ? 3800 : 1200;
    noiseBand.Set(colour, 900);
    for (size_t i = 0; i < len && pos + i < out.Samples.size(); ++i) {
      const double u = double(i) / double(len);
      const double whole = double(pos + i) / double(out.Samples.size());
      // Phrase contour: rises, then falls towards the end, with a little lift per syllable.
      const double f0 = basePitch * (1 + lift * std::sin(kPi * whole) - 0.12 * whole + 0.03 * std::sin(kPi * u));
      double f[3];
      const double m = std::min(1.0, u * 4);
      for (int j = 0; j < 3; ++j) f[j] = prev[j] + (target[j] - prev[j]) * m;
      double v = 0;
      const bool voiced = i >= cons || syl.Consonant == 'n' || syl.Consonant == 'm' || syl.Consonant == 'r' ||
                          syl.Consonant == 'y' || syl.Consonant == 'w';
      if (voiced) {
        for (int h = 1; h < 40; ++h) {
          const double fh = f0 * h;
          if (fh > 5500) break;
          double amp = 0;
          for (int j = 0; j < 3; ++j) {
            const double bw = 80 + 40 * j, d = (fh - f[j]) / bw;
            amp += (j == 0 ? 1.0 : j == 1 ? 0.6 : 0.25) / (1 + d * d);
          }
          phase[h] += 2 * kPi * fh / kRate;
          v += amp * std::sin(phase[h]) / std::sqrt(double(h));
        }
      }
      if (i < cons && syl.Consonant != 'n' && syl.Consonant != 'm')
        v += 6 * noiseBand.Run(White(uint32_t(pos + i + 5))) * (1 - double(i) / double(cons));
      const double env = std::min(1.0, u / 0.08) * std::min(1.0, (1 - u) / 0.15 + 0.35);
      out.Samples[pos + i] += float(v * env);
    }
    for (int j = 0; j < 3; ++j) prev[j] = target[j];
    pos += len;
  }
  Normalise(out.Samples, 0.7f);
  return out;
}
}  // namespace

std::vector<TSound> MakeEffects() {
  return {Click(), Hover(), Chime(), Wind(), Crickets(), Thunder()};
}

std::vector<TSound> MakeVoices() {
  std::vector<TSound> all;
  // Rina: bright and quick.
  all.push_back(Voice(u"cv_rina01.ogg", 290, 0.25, {{'y', 'o', 0.16}, {0, 'u', 0.12}, {'k', 'o', 0.16}, {'s', 'o', 0.3}}));
  all.push_back(Voice(u"cv_rina02.ogg", 300, 0.35, {{'h', 'a', 0.2}, {0, 'a', 0.1}, {'t', 'o', 0.16}, {0, 'i', 0.3}}));
  all.push_back(Voice(u"cv_rina03.ogg", 280, 0.2, {{'r', 'i', 0.14}, {'y', 'o', 0.14}, {'s', 'u', 0.12}, {'k', 'a', 0.3}}));
  // Mio: higher, sing-song.
  all.push_back(Voice(u"cv_mio01.ogg", 360, 0.4, {{'m', 'i', 0.18}, {0, 'o', 0.22}, {'n', 'e', 0.16}, {0, 'e', 0.32}}));
  all.push_back(Voice(u"cv_mio02.ogg", 370, 0.3, {{'w', 'a', 0.16}, {'t', 'a', 0.14}, {'s', 'i', 0.14}, {'m', 'o', 0.34}}));
  // Rizel: lower and calm.
  all.push_back(Voice(u"cv_rizel01.ogg", 235, 0.12, {{'r', 'i', 0.18}, {'s', 'e', 0.2}, {'r', 'u', 0.34}}));
  all.push_back(Voice(u"cv_rizel02.ogg", 228, 0.1, {{'k', 'a', 0.2}, {'s', 'e', 0.16}, {0, 'o', 0.16}, {'y', 'o', 0.34}}));
  // Sera: the lowest, measured.
  all.push_back(Voice(u"cv_sera01.ogg", 190, 0.08, {{'m', 'a', 0.2}, {'t', 'a', 0.18}, {'n', 'a', 0.36}}));
  for (TSound& s : all) s.Folder = "sound";
  return all;
}
