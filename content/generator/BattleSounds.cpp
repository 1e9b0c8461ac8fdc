// The battle's effects ("se-b-…", "se-t-02") and the heroines' voice lines ("cv00N-sys-0…"), all
// short mono sounds. The voice lines are sung motifs, no words: each heroine has her own register,
// vowels and vibrato, and each occasion its own tune (a rising call when a wave starts, five short
// battle cries, five alarms of the castle, a bright run for a victory and a falling one for a defeat).
#include <algorithm>
#include <cmath>

#include "Audio.h"
#include "Paint.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

TSound Effect(const char16_t* name, double seconds) {
  TSound s{"sound", name, 1, {}};
  s.Samples.resize(size_t(seconds * kRate));
  return s;
}

// Deterministic white noise, -1 to 1.
double Hiss(size_t i, uint32_t seed) { return 2 * Noise(int(i % 65536), int(i / 65536), seed) - 1; }

// A one-pole low-pass filter; cutoff in Hz, may change from sample to sample.
struct TLowPass {
  double State = 0;
  double Run(double x, double cutoff) {
    const double k = 1 - std::exp(-2 * kPi * cutoff / kRate);
    State += (x - State) * k;
    return State;
  }
};

// A struck resonance: a sine of frequency f decaying at rate d (1/s), starting at time t0.
double Ping(double t, double t0, double f, double d) {
  const double u = t - t0;
  return u < 0 ? 0 : std::exp(-u * d) * std::sin(2 * kPi * f * u) * std::min(1.0, u / 0.002);
}

template <class Wave>
TSound Make(const char16_t* name, double seconds, float peak, Wave wave) {
  TSound s = Effect(name, seconds);
  for (size_t i = 0; i < s.Samples.size(); ++i) s.Samples[i] = float(wave(i, double(i) / kRate));
  // The last 10 ms fade out so no effect ends in a click.
  const size_t fade = size_t(0.01 * kRate);
  for (size_t i = 0; i < fade && i < s.Samples.size(); ++i) s.Samples[s.Samples.size() - 1 - i] *= float(i) / float(fade);
  Normalise(s.Samples, peak);
  return s;
}

std::vector<TSound> Effects() {
  std::vector<TSound> all;
  {
    // Defeat: a soft puff with a falling pop and two sparkles.
    TLowPass lp;
    double phase = 0;
    all.push_back(Make(u"se-b-00.ogg", 0.4, 0.5f, [&](size_t i, double t) {
      phase += 2 * kPi * (620 * std::exp(-t * 9) + 160) / kRate;
      const double puff = lp.Run(Hiss(i, 11), 2400 * std::exp(-t * 8) + 200) * std::exp(-t * 12) * 2.2;
      return puff + 0.5 * std::sin(phase) * std::exp(-t * 14) + 0.25 * Ping(t, 0.05, 2093, 18) + 0.2 * Ping(t, 0.11, 2637, 18);
    }));
  }
  {
    // Arrow: a bowstring's twang and the hiss of the flight.
    TLowPass lp;
    all.push_back(Make(u"se-b-01.ogg", 0.24, 0.42f, [&](size_t i, double t) {
      const double f = 300 * (1 + 0.08 * std::exp(-t * 40));
      const double twang = std::exp(-t * 26) * (std::sin(2 * kPi * f * t) + 0.35 * std::sin(4 * kPi * f * t));
      const double air = Hiss(i, 12) - lp.Run(Hiss(i, 12), 1500);
      return twang + 0.35 * air * std::sin(kPi * std::min(1.0, t / 0.22));
    }));
  }
  {
    // Magic arrow: a rising, shimmering zing.
    double phase = 0;
    all.push_back(Make(u"se-b-03.ogg", 0.36, 0.4f, [&](size_t, double t) {
      phase += 2 * kPi * (1100 + 1800 * t / 0.36) * (1 + 0.02 * std::sin(2 * kPi * 38 * t)) / kRate;
      const double env = std::min(1.0, t / 0.01) * std::exp(-t * 7);
      return env * (std::sin(phase) + 0.4 * std::sin(2 * phase + 1)) + 0.3 * Ping(t, 0.08, 3136, 14);
    }));
  }
  {
    // Catapult: the arm's wooden knock and a deep thump.
    TLowPass lp;
    double phase = 0;
    all.push_back(Make(u"se-b-04.ogg", 0.45, 0.55f, [&](size_t i, double t) {
      phase += 2 * kPi * (70 + 80 * std::exp(-t * 20)) / kRate;
      const double thump = std::sin(phase) * std::exp(-t * 9);
      const double knock = Ping(t, 0, 190, 45) + 0.6 * Ping(t, 0, 410, 60);
      return thump + 0.6 * knock + 0.8 * lp.Run(Hiss(i, 13), 500) * std::exp(-t * 18);
    }));
  }
  {
    // Magic bolt: a bright tone bending down through a swirl of air.
    TLowPass lp;
    double phase = 0;
    all.push_back(Make(u"se-b-07.ogg", 0.4, 0.42f, [&](size_t i, double t) {
      const double f = 880 * std::exp(-t * 1.6);
      phase += 2 * kPi * f / kRate;
      const double tone = std::sin(phase + 1.8 * std::exp(-t * 5) * std::sin(phase * 2.5));
      const double swirl = lp.Run(Hiss(i, 14), 900 + 2600 * std::sin(kPi * t / 0.4)) * 1.6;
      return (0.7 * tone + swirl) * std::min(1.0, t / 0.015) * std::exp(-t * 5.5);
    }));
  }
  // Build: three hammer knocks and a small chime when the tower stands.
  all.push_back(Make(u"se-b-09.ogg", 0.62, 0.5f, [](size_t i, double t) {
    double v = 0;
    for (int k = 0; k < 3; ++k) {
      const double t0 = k * 0.11;
      v += Ping(t, t0, 720 - k * 40, 55) + 0.7 * Ping(t, t0, 1130 - k * 50, 70);
      if (t >= t0 && t < t0 + 0.004) v += 0.8 * Hiss(i, 15);
    }
    return v + 0.35 * Ping(t, 0.36, 1568, 9) + 0.25 * Ping(t, 0.36, 2349, 11);
  }));
  // Level up: a quick run up the major chord with a bright tail.
  all.push_back(Make(u"se-t-02.ogg", 0.7, 0.5f, [](size_t, double t) {
    const double notes[5] = {523.25, 659.25, 783.99, 1046.5, 1318.5};
    double v = 0;
    for (int k = 0; k < 5; ++k) v += Ping(t, k * 0.06, notes[k], 7 + k) * (1 + 0.3 * std::sin(2 * kPi * notes[k] * 2 * t));
    return v;
  }));
  {
    // Removal: stones tumbling down with a falling tone.
    TLowPass lp;
    double phase = 0;
    all.push_back(Make(u"se-b-10.ogg", 0.5, 0.5f, [&](size_t i, double t) {
      phase += 2 * kPi * (380 * std::exp(-t * 2.5)) / kRate;
      double rubble = 0;
      for (int k = 0; k < 6; ++k) rubble += 0.5 * Ping(t, 0.03 + k * 0.065, 260 + 90 * Noise(k, 1, 16), 40);
      return 0.5 * std::sin(phase) * std::exp(-t * 5) + rubble + lp.Run(Hiss(i, 16), 700) * std::exp(-t * 6) * 1.5;
    }));
  }
  return all;
}

// A heroine's singing voice: register, vowel colour and ornament.
struct TSinger {
  int Tonic;          // MIDI number of her motifs' first degree
  double Formant;     // vowel formants scaled by this
  double Vibrato;     // depth in semitones
  double Rate;        // vibrato rate, Hz
  double Brightness;  // 0 to 1: how slowly the harmonics fall off
  const char* Vowels; // cycled through the notes of a motif
};

constexpr TSinger kSingers[5] = {
    {67, 1.00, 0.25, 5.5, 0.75, "aoia"},  // Rina: clear and bright
    {72, 1.10, 0.40, 6.2, 0.60, "iaue"},  // Mio: high and airy
    {64, 0.95, 0.15, 4.8, 0.45, "ouao"},  // Rizel: soft and calm
    {60, 0.92, 0.12, 4.5, 0.55, "oaoe"},  // Sera: low and measured
    {74, 1.12, 0.30, 6.8, 0.85, "eaia"},  // Noel: quick and bright
};

struct TSungNote {
  int Degree;     // semitones above the tonic
  double Length;  // seconds
};

void VowelFormants(char v, double s, double f[3]) {
  static const double kTable[5][3] = {{800, 1250, 2900}, {380, 2500, 3300}, {420, 1350, 2700}, {560, 2150, 3000}, {560, 920, 2800}};
  const int row = v == 'a' ? 0 : v == 'i' ? 1 : v == 'u' ? 2 : v == 'e' ? 3 : 4;
  for (int k = 0; k < 3; ++k) f[k] = kTable[row][k] * s;
}

// The level of a note of a motif at time u (s) into it: notes are joined legato, each swelling in
// from the dip the one before left, and the last dies away over its tail.
double NoteLevel(double u, double len, double tail, bool first, bool last) {
  constexpr double kDip = 0.6, kAttack = 0.02, kRelease = 0.015;
  const double start = first ? 0.0 : kDip;
  if (u < kAttack) return start + (1 - start) * u / kAttack;
  const double end = last ? 0.8 : kDip;
  if (u < len - kRelease) return 1 - 0.2 * (u - kAttack) / std::max(1e-6, len - kRelease - kAttack);
  if (u < len) return 0.8 + (end - 0.8) * (u - (len - kRelease)) / kRelease;
  return last ? 0.8 * std::max(0.0, 1 - (u - len) / tail) : end;
}

TSound Sing(UString name, const TSinger& singer, const std::vector<TSungNote>& notes, double tempo = 1) {
  double total = 0.16;
  for (const TSungNote& n : notes) total += n.Length * tempo;
  TSound out{"sound", std::move(name), 1, {}};
  out.Samples.resize(size_t(total * kRate));
  constexpr int kHarmonics = 24;
  double amp[kHarmonics] = {}, step[kHarmonics] = {};  // harmonic levels, glided block by block
  double pitch = singer.Tonic + notes.front().Degree - 1;  // each motif scoops up into its first note
  size_t at = size_t(0.03 * kRate);
  double phase = 0, vibPhase = 0;
  for (size_t k = 0; k < notes.size(); ++k) {
    const double len = notes[k].Length * tempo, target = singer.Tonic + notes[k].Degree;
    const size_t count = size_t(len * kRate);
    double f[3], prev[3];
    VowelFormants(singer.Vowels[k % 4], singer.Formant, f);
    VowelFormants(singer.Vowels[(k + 3) % 4], singer.Formant, prev);
    const bool last = k + 1 == notes.size();
    const double tail = 0.1;
    const size_t end = count + (last ? size_t(tail * kRate) : 0);
    for (size_t i = 0; i < end && at + i < out.Samples.size(); ++i) {
      const double u = double(i) / kRate;
      // Glide into the note (about 12 ms); vibrato grows in after 80 ms.
      pitch += (target - pitch) * (3 / (0.035 * kRate));
      vibPhase += 2 * kPi * singer.Rate / kRate;
      const double semis = pitch + singer.Vibrato * std::min(1.0, std::max(0.0, u - 0.08) / 0.12) * std::sin(vibPhase);
      const double f0 = 440 * std::pow(2.0, (semis - 69) / 12);
      if (i % 64 == 0) {
        // New levels every 64 samples, reached by a straight glide so that they change smoothly.
        const double m = std::min(1.0, u / 0.05);
        for (int h = 0; h < kHarmonics; ++h) {
          const double fh = f0 * (h + 1);
          double a = 0;
          for (int j = 0; j < 3; ++j) {
            const double centre = prev[j] + (f[j] - prev[j]) * m, d = (fh - centre) / (90 + 50 * j);
            a += (j == 0 ? 1.0 : j == 1 ? 0.7 : 0.3) / (1 + d * d);
          }
          step[h] = ((fh > 6000 ? 0 : a * std::pow(singer.Brightness, h * 0.5)) - amp[h]) / 64;
        }
      }
      // Harmonic h + 1 is at (h + 1) times the phase: sin((h + 1) p) by the recurrence
      // s(n + 1) = 2 cos(p) s(n) - s(n - 1).
      phase = std::fmod(phase + 2 * kPi * f0 / kRate, 2 * kPi);
      const double c2 = 2 * std::cos(phase);
      double sPrev = 0, s = std::sin(phase), v = 0;
      for (int h = 0; h < kHarmonics; ++h) {
        amp[h] += step[h];
        v += amp[h] * s;
        const double next = c2 * s - sPrev;
        sPrev = s;
        s = next;
      }
      out.Samples[at + i] += float(v * NoteLevel(u, len, tail, k == 0, last));
    }
    at += count;
  }
  Normalise(out.Samples, 0.7f);
  return out;
}

UString VoiceName(int heroine, int line) {
  return u"cv00" + IntToU(heroine) + u"-sys-0" + IntToU(line) + u".ogg";
}

std::vector<TSound> Voices() {
  std::vector<TSound> all;
  // Battle cries 031 to 035, the same five tunes for everyone, each in her own voice.
  const std::vector<TSungNote> cries[5] = {{{7, 0.12}, {12, 0.26}},
                                           {{0, 0.09}, {7, 0.09}, {12, 0.24}},
                                           {{12, 0.11}, {7, 0.11}, {9, 0.26}},
                                           {{4, 0.08}, {5, 0.08}, {7, 0.08}, {12, 0.24}},
                                           {{7, 0.16}, {4, 0.09}, {12, 0.28}}};
  // Each heroine's call when a wave starts.
  const std::vector<TSungNote> calls[5] = {{{0, 0.14}, {4, 0.14}, {7, 0.14}, {12, 0.34}},
                                           {{7, 0.12}, {9, 0.12}, {12, 0.12}, {14, 0.36}},
                                           {{0, 0.2}, {7, 0.2}, {5, 0.14}, {7, 0.36}},
                                           {{0, 0.18}, {0, 0.12}, {7, 0.4}},
                                           {{12, 0.08}, {7, 0.08}, {12, 0.08}, {16, 0.3}}};
  for (int h = 1; h <= 5; ++h) {
    const TSinger& s = kSingers[h - 1];
    all.push_back(Sing(VoiceName(h, 26), s, calls[h - 1]));
    for (int k = 0; k < 5; ++k) all.push_back(Sing(VoiceName(h, 31 + k), s, cries[k], 1 + 0.06 * (h - 3)));
  }
  // Rina's alarms when the castle is hit, in minor turns.
  const std::vector<TSungNote> alarms[5] = {{{7, 0.12}, {7, 0.12}, {3, 0.36}},
                                            {{12, 0.09}, {10, 0.09}, {7, 0.09}, {3, 0.32}},
                                            {{0, 0.11}, {6, 0.11}, {0, 0.11}, {6, 0.3}},
                                            {{7, 0.2}, {8, 0.2}, {7, 0.36}},
                                            {{3, 0.11}, {5, 0.11}, {7, 0.11}, {3, 0.36}}};
  for (int k = 0; k < 5; ++k) all.push_back(Sing(VoiceName(1, 36 + k), kSingers[0], alarms[k]));
  all.push_back(Sing(VoiceName(1, 29), kSingers[0], {{0, 0.12}, {4, 0.12}, {7, 0.12}, {12, 0.2}, {16, 0.5}}));
  all.push_back(Sing(VoiceName(1, 30), kSingers[0], {{7, 0.3}, {5, 0.3}, {3, 0.3}, {2, 0.2}, {0, 0.6}}));
  return all;
}
}  // namespace

std::vector<TSound> MakeBattleSounds() {
  std::vector<TSound> all = MakeBattleMusic();
  for (std::vector<TSound> more : {Effects(), Voices()})
    for (TSound& s : more) all.push_back(std::move(s));
  return all;
}
