#pragma once
// Fixtures of the resource tests, made inside the tests: folders under the test output folder,
// archives written with TggDPFile's own writer or byte by byte, PNG files written with libpng in any
// colour type, JPEG files written with libjpeg.
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/UString.h"

class TFileCache;

// The content of name from the cache as text, "<none>" when it is missing; the stream is released
// again.
std::string Fetch(TFileCache& cache, UStringView name);

// A fresh, empty folder for one test.
std::filesystem::path FreshDir(std::string_view name);
void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);
std::vector<uint8_t> Bytes(std::string_view text);

// One archive entry for WriteArchive: its stored bytes (already deflated where the test wants) and
// the stored hash (NameHash of Name unless given).
struct TArchiveItem {
  UString Name;
  std::vector<uint8_t> Stored;
  std::optional<uint32_t> Hash;
};
// Written through TggDPFile's create mode, entries in the given order.
void WriteArchive(const std::filesystem::path& path, const std::vector<TArchiveItem>& items);

// A directory entry written byte by byte, any field value allowed.
struct TRawEntry {
  UString Name;  // up to 48 units
  uint32_t Offset = 0, Size = 0, Hash = 0;
};
// Header claiming count entries, then the given entries, then data appended as is.
std::vector<uint8_t> RawArchive(uint32_t count, const std::vector<TRawEntry>& entries,
                                const std::vector<uint8_t>& data = {});

struct TPngLayout {
  int ColorType = PNG_COLOR_TYPE_RGBA;
  int BitDepth = 8;
  int Width = 1, Height = 1;
  bool Interlaced = false;
  std::vector<uint8_t> Pixels;  // packed rows as the file holds them (16-bit samples big-endian)
  std::vector<png_color> Palette;
  std::vector<uint8_t> TransAlpha;           // tRNS of a palette file
  std::optional<png_color_16> TransColour;   // tRNS of a grey or RGB file
};
std::vector<uint8_t> EncodeTestPng(const TPngLayout& layout);

// components 1 (grey), 3 (RGB) or 4 (CMYK, written with the Adobe marker); pixels packed.
std::vector<uint8_t> EncodeTestJpeg(int width, int height, int components, const std::vector<uint8_t>& pixels,
                                    int quality = 95);
