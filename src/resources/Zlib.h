#pragma once
// Whole zlib streams in memory: the archive's ".txt" entries, the save files and the read marks.
#include <cstddef>
#include <cstdint>
#include <vector>

// The largest inflated stream by default; a larger one counts as damaged.
constexpr size_t kMaxInflatedSize = 64u * 1024u * 1024u;

// Inflates one whole zlib stream; throws EError when it is damaged or inflates past maxSize.
std::vector<uint8_t> InflateZlib(const uint8_t* data, size_t size, size_t maxSize = kMaxInflatedSize);
// Compresses into one zlib stream.
std::vector<uint8_t> DeflateZlib(const uint8_t* data, size_t size, int level = 9);
