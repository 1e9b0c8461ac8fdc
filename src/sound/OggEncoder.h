#pragma once
// Encoding Ogg Vorbis from 16-bit PCM with libvorbisenc, for the demo content's generator, test
// fixtures and benchmarks.
#include <cstddef>
#include <cstdint>
#include <vector>

// Encodes frames of interleaved samples (channels 1 to 8) at rate frames per second with the VBR
// quality (-0.1 to 1.0). serial is the stream's serial number (fixed for reproducible files).
// Returns an empty vector when the encoder refuses the parameters.
std::vector<uint8_t> EncodeOggVorbis(const int16_t* samples, size_t frames, int channels, long rate,
                                     float quality = 0.4f, int serial = 1);

// A sine tone: frames of interleaved samples, every channel the same, peak amplitude 0 to 32767,
// frequency in Hz.
std::vector<int16_t> SineWave(size_t frames, int channels, long rate, double frequency, int amplitude);
