#include "ConsoleProgress.h"

#include "FileHandle.h"
#include "qelm_msg_codes.h"

#include <sys/stat.h>

#include <cstdio>
#include <utility>

namespace {

// The codes whose records the console fetches, with the line it writes
// once it has fetched them.
struct HandledMarker
{
  long code;
  const char* line;
};
constexpr HandledMarker kHandledMarkers[] = {{MSG_NOWSIM_ENDED, "NOWSIM simulation ended."},
                                             {MSG_FORESIM_ENDED, "FORESIM simulation ended."},
                                             {MSG_FORESIM1_ENDED, "FORESIM_1 simulation ended."},
                                             {MSG_FARVET_ENDED, "FARVET ended."},
                                             {MSG_NEARVET_ENDED, "NEARVET ended."}};

// Only the start of a line is read; the markers are far shorter.
constexpr std::size_t kLineKept = 64;

bool StartsWith(const std::string& line, const std::string& prefix)
{
  return line.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

ConsoleProgress::ConsoleProgress(std::string file) : m_file(std::move(file)) {}

const char* ConsoleProgress::HandledLine(long code)
{
  for (const HandledMarker& m : kHandledMarkers)
    if (m.code == code)
      return m.line;
  return nullptr;
}

void ConsoleProgress::Restart()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  // What the file holds is not read: reading goes on from its end, and a
  // line that the console is still writing there is not taken for a new one.
  struct stat st;
  m_present = !m_file.empty() && ::stat(m_file.c_str(), &st) == 0;
  m_offset = m_present ? static_cast<long long>(st.st_size) : 0;
  m_line.clear();
  m_line_counted = true;
  m_delivered.clear();
  m_handled.clear();
}

void ConsoleProgress::Delivered(long code)
{
  if (!HandledLine(code))
    return;
  std::lock_guard<std::mutex> lock(m_mutex);
  ++m_delivered[code];
}

long ConsoleProgress::Pending()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  ReadLocked();
  if (!m_present)
    return 0;
  long pending = 0;
  for (const auto& [code, delivered] : m_delivered) {
    const auto handled = m_handled.find(code);
    const long behind = delivered - (handled == m_handled.end() ? 0 : handled->second);
    pending += behind > 0 ? behind : 0;
  }
  return pending;
}

long ConsoleProgress::Handled()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  ReadLocked();
  return m_handled_total;
}

void ConsoleProgress::ReadLocked()
{
  if (m_file.empty())
    return;
  UniqueFile f = OpenFile(m_file, "rb");
  struct stat st;
  if (!f || ::fstat(fileno(f.get()), &st) != 0) {
    m_present = false;
    return;
  }
  // A console that starts afresh empties the file (or makes it anew).
  const bool fresh = !m_present || st.st_size < m_offset;
  m_present = true;
  if (fresh) {
    m_offset = 0;
    m_line.clear();
    m_line_counted = false;
  }
  if (st.st_size > m_offset && ::fseeko(f.get(), m_offset, SEEK_SET) == 0) {
    char buffer[8192];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0) {
      m_offset += static_cast<long long>(n);
      for (std::size_t i = 0; i < n; ++i) {
        if (buffer[i] != '\n') {
          if (m_line.size() < kLineKept)
            m_line += buffer[i];
          continue;
        }
        if (!m_line_counted)
          CountLineLocked(m_line);
        m_line.clear();
        m_line_counted = false;
      }
    }
    // The console writes each line after its line break: the last line is
    // whole as soon as it is there, and is counted once.
    if (!m_line_counted && !m_line.empty()) {
      const long before = m_handled_total;
      CountLineLocked(m_line);
      m_line_counted = m_handled_total != before;
    }
  }
  if (fresh)
    ResyncLocked();
}

void ConsoleProgress::CountLineLocked(const std::string& line)
{
  for (const HandledMarker& m : kHandledMarkers)
    if (StartsWith(line, m.line) || StartsWith(line, "Message " + std::to_string(m.code) + " dropped:")) {
      ++m_handled[m.code];
      ++m_handled_total;
      return;
    }
}

void ConsoleProgress::ResyncLocked()
{
  m_delivered = m_handled;
}
