#pragma once
// The sounds of the demo game: synthesised at 44100 Hz and written as Ogg Vorbis.
#include <string>
#include <vector>

#include "core/UString.h"

constexpr int kRate = 44100;

struct TSound {
  std::string Folder;  // "bgm" or "sound"
  UString Name;        // file name with ".ogg"
  int Channels = 1;
  std::vector<float> Samples;  // interleaved, -1 to 1
};

// Writes samples as an Ogg Vorbis file; false on failure.
bool WriteOgg(const std::string& path, const TSound& sound);
// Scales the samples so that the largest magnitude is peak (no clipping after encoding).
void Normalise(std::vector<float>& samples, float peak);

// Music: notes on the synthesiser's voices.
enum class TVoice { Pad, Pluck, Bell, Bass, Flute, Kick, Hat };
struct TNote {
  double Beat, Length;  // beats
  int Midi;
  TVoice Voice;
  double Gain;
};
// Renders the notes into a stereo loop ("bgm") of the given number of beats at bpm; a piece that
// should not loop leaves enough silent beats at its end for the last notes to die away.
TSound Render(const char16_t* name, double bpm, double beats, const std::vector<TNote>& notes);
// Chord tones of a root note (major or minor triad), in MIDI numbers.
std::vector<int> Triad(int root, bool minor);

std::vector<TSound> MakeMusic();
std::vector<TSound> MakeEffects();
std::vector<TSound> MakeVoices();
// The battle's music and jingles, and all its sounds: those, the effects and the heroines' voice
// motifs.
std::vector<TSound> MakeBattleMusic();
std::vector<TSound> MakeBattleSounds();
