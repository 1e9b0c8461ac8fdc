#pragma once
// A block of bytes in memory with a read position, what the file cache hands out.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

class TMemoryStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> bytes) : Bytes(std::move(bytes)) {}
  size_t Size() const { return Bytes.size(); }
  const uint8_t* Data() const { return Bytes.data(); }
  uint8_t* Data() { return Bytes.data(); }
  // Copies up to count bytes from the position on and advances it; returns the count copied.
  size_t Read(void* dest, size_t count) {
    const size_t n = std::min(count, Position < Bytes.size() ? Bytes.size() - Position : 0);
    if (n) std::memcpy(dest, Bytes.data() + Position, n);
    Position += n;
    return n;
  }
  std::vector<uint8_t> Bytes;
  size_t Position = 0;
};
