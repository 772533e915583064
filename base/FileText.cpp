/*
 * Reads a whole file into a string, and replaces a file whole. The new text goes to a temporary
 * file beside the target, after any links are followed. It is written in full, synced and renamed
 * over the target. Any failure removes the temporary file and reports the system's error text
 * through the optional reason. ReplaceFileCopy feeds ReadFileText into ReplaceFileText, and
 * CannotWriteMessage builds the operator's message from a path and that reason.
 */
#include "FileText.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Notes why a step failed (the first failure counts) and returns false.
bool Failed(std::string* reason, const std::string& text)
{
  if (reason)
    *reason = text;
  return false;
}

bool FailedErrno(std::string* reason, int err)
{
  // An error number of 0 is reported as EIO, so a failure never reads as "Success".
  return Failed(reason, std::strerror(err != 0 ? err : EIO));
}

// Writes all of text to fd; false with errno set on the first failure.
bool WriteAll(int fd, const std::string& text)
{
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      // A write that accepts no bytes would loop forever, so it fails with errno set to EIO.
      if (n == 0)
        errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool ReadFileText(const std::string& path, std::string& text)
{
  // Every read is checked: a read that fails (a directory, an I/O error)
  // is a failure, never a text cut short.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  std::string read;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      // close may overwrite errno, so the read's error is kept for the caller.
      const int err = errno;
      ::close(fd);
      errno = err;
      return false;
    }
    if (n == 0)
      break;
    read.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  // text is only assigned after every read succeeded, so a failure leaves it unchanged.
  text = std::move(read);
  return true;
}

bool ReplaceFileText(const std::string& path, const std::string& text, std::string* reason,
                     std::optional<mode_t> mode)
{
  // The file a link names is replaced, also when it does not exist yet.
  std::error_code ec;
  std::filesystem::path target(path);
  // A relative link target resolves against the link's directory: "a/l" pointing to "b" gives
  // "a/b". A missing final target ends the loop, so new files are allowed.
  for (int hops = 0; std::filesystem::is_symlink(target, ec); ++hops) {
    if (hops == 40)
      return FailedErrno(reason, ELOOP);
    const std::filesystem::path next = std::filesystem::read_symlink(target, ec);
    if (ec)
      return Failed(reason, ec.message());
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  if (!mode) {
    struct stat st;
    mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
  }

  // Keeping the temporary file in the same directory keeps the rename on one filesystem, so it
  // replaces the file in one step.
  std::string tmp = target.string() + ".XXXXXX";
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0)
    return FailedErrno(reason, errno);
  int err = 0;
  if (::fchmod(fd, *mode) != 0 || !WriteAll(fd, text) || ::fsync(fd) != 0)
    err = errno != 0 ? errno : EIO;
  // close runs even after a failure, but its error counts only when nothing failed first.
  if (::close(fd) != 0 && err == 0)
    err = errno != 0 ? errno : EIO;
  if (err == 0 && ::rename(tmp.c_str(), target.c_str()) != 0)
    err = errno != 0 ? errno : EIO;
  if (err != 0) {
    ::unlink(tmp.c_str());
    return FailedErrno(reason, err);
  }
  return true;
}

bool ReplaceFileCopy(const std::string& from, const std::string& to, std::string* reason)
{
  std::string text;
  if (!ReadFileText(from, text))
    return FailedErrno(reason, errno);
  return ReplaceFileText(to, text, reason);
}

std::string FullPathText(const std::string& path)
{
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(path, ec);
  return ec ? path : full.lexically_normal().string();
}

std::string CannotWriteMessage(const std::string& path, const std::string& reason)
{
  std::string text = "Cannot write " + FullPathText(path);
  if (!reason.empty())
    text += ": " + reason;
  return text;
}
