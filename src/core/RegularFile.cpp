#include "core/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {
// Closes the descriptor on every way out.
struct TFd {
  int Fd;
  ~TFd() {
    if (Fd >= 0) ::close(Fd);
  }
};
}  // namespace

TReadResult ReadRegularFile(const std::filesystem::path& path, size_t maxSize, std::string& bytes) {
  bytes.clear();
  // Opening without blocking: a FIFO opens at once (and is then refused by its type).
  const TFd file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  if (file.Fd < 0) return errno == ENOENT || errno == ENOTDIR ? TReadResult::Missing : TReadResult::Failed;
  struct stat info {};
  if (::fstat(file.Fd, &info) != 0) return TReadResult::Failed;
  if (!S_ISREG(info.st_mode)) return TReadResult::NotRegular;
  if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > maxSize) return TReadResult::TooLarge;
  // The size is a hint: a file that grows while it is read is still cut off past maxSize.
  bytes.resize(static_cast<size_t>(info.st_size) + 1);
  size_t done = 0;
  for (;;) {
    if (done == bytes.size()) {
      if (done > maxSize) {
        bytes.clear();
        return TReadResult::TooLarge;
      }
      bytes.resize(std::min(maxSize + 1, done + done / 2 + 4096));
    }
    const ssize_t n = ::read(file.Fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      bytes.clear();
      return TReadResult::Failed;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  if (done > maxSize) {
    bytes.clear();
    return TReadResult::TooLarge;
  }
  bytes.resize(done);
  return TReadResult::Ok;
}
