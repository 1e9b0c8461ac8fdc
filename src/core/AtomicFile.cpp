/*
 * Writing and cleanup are joined by the temporary name: WriteFileAtomic ends it with its process
 * id, and RemoveStaleTempFiles reads that back through TempFileOwner and asks ProcessRuns about
 * the writer. A change to the name's format must be made on both sides. An error while listing the
 * folder ends the sweep with the count so far.
 */
#include "core/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>
#include <system_error>

namespace {
constexpr std::string_view kTempMark = ".tmp";

// The process id of a temporary file's name, "NAME.tmpPID" with a NAME and 1 to 10 digits; 0 for
// any other name.
pid_t TempFileOwner(std::string_view name) {
  // The last mark counts, as NAME may hold one itself: "a.tmp1.tmp23" gives 23.
  const size_t mark = name.rfind(kTempMark);
  if (mark == std::string_view::npos || mark == 0) return 0;
  const std::string_view digits = name.substr(mark + kTempMark.size());
  // Ten digits can hold INT_MAX and cannot overflow the long long below.
  if (digits.empty() || digits.size() > 10) return 0;
  long long pid = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid > 0 && pid <= INT_MAX ? static_cast<pid_t>(pid) : 0;
}

// True unless the process is known to be gone (a process of another user still counts as running).
bool ProcessRuns(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }
}  // namespace

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::path temp = path;
  temp += ".tmp" + std::to_string(::getpid());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  bool ok = true;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A signal interrupted the call before anything was written, so the same bytes are tried
    // again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) { ok = false; break; }
    done += static_cast<size_t>(n);
  }
  // Flushed before the rename, or a crash could leave the final name on incomplete data.
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) std::remove(temp.c_str());
  return ok;
}

int RemoveStaleTempFiles(const std::filesystem::path& folder) {
  int removed = 0;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const pid_t owner = TempFileOwner(it->path().filename().native());
    std::error_code typeError;
    // is_regular_file follows links, so a link to a regular file needs the separate is_symlink
    // test.
    if (owner == 0 || !it->is_regular_file(typeError) || it->is_symlink(typeError)) continue;
    if (ProcessRuns(owner)) continue;
    std::error_code removeError;
    if (std::filesystem::remove(it->path(), removeError)) ++removed;
  }
  return removed;
}
