#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Audio.h"
#include "sound/OggEncoder.h"

void Normalise(std::vector<float>& samples, float peak) {
  float max = 0;
  for (float s : samples) max = std::max(max, std::abs(s));
  if (max <= 0) return;
  const float k = peak / max;
  for (float& s : samples) s *= k;
}

bool WriteOgg(const std::string& path, const TSound& sound) {
  // 16-bit samples, as the player decodes them; the encoder is the engine's own.
  std::vector<int16_t> pcm(sound.Samples.size());
  for (size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = static_cast<int16_t>(std::lround(std::clamp(sound.Samples[i], -1.0f, 1.0f) * 32767.0f));
  const size_t frames = pcm.size() / size_t(sound.Channels);
  // A fixed serial number and quality keep the output the same from build to build.
  const std::vector<uint8_t> bytes = EncodeOggVorbis(pcm.data(), frames, sound.Channels, kRate,
                                                     sound.Channels == 2 ? 0.35f : 0.3f, 0x4C554D49);
  if (bytes.empty()) return false;
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) return false;
  return std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
}
