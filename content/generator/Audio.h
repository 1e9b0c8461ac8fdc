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

std::vector<TSound> MakeMusic();
std::vector<TSound> MakeEffects();
std::vector<TSound> MakeVoices();
