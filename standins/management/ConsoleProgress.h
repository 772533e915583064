// ConsoleProgress: how far the console has got with the modules' results,
// read from the progress lines it appends to its debug.log in the run
// directory (Management's working directory). The console takes the newest
// record of a kind when it handles a module's ended message, so a cycle that
// inserts new records before the console has handled the last ones hides
// them from it; Management therefore counts the result messages it delivers
// (the ended codes whose records the console fetches) and, between
// sequential cycles, waits until the console's file shows each of them
// handled: its "... ended." line, written once the records are fetched, or
// its line for a message it dropped.
//
//   ConsoleProgress console("debug.log");
//   console.Restart();                  // the cycles start
//   console.Delivered(MSG_NOWSIM_ENDED);  // for every message delivered to a target
//   while (console.Pending() > 0) ...   // between cycles, bounded
//
// No file, or an empty name: nothing is pending (no console writes there).
// A file that shrinks or appears anew belongs to a console that started
// afresh: what was delivered before no longer counts. Safe to call from any
// thread.
#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <string>

class ConsoleProgress
{
public:
  explicit ConsoleProgress(std::string file);

  // The line the console writes when it has fetched the records of the
  // ended code (or dropped its message), read as a prefix; null for a code
  // whose records it does not fetch.
  static const char* HandledLine(long code);

  // Counts from here: what the file holds now is not the cycles' doing.
  void Restart();
  // One message delivered to the registered targets; counted when the
  // console fetches records for its code.
  void Delivered(long code);
  // Reads what the console has written since the last call and returns the
  // number of delivered result messages it has not handled yet.
  long Pending();
  // The number of result messages the console has handled so far (it grows
  // while the console makes progress).
  long Handled();

private:
  // With m_mutex held: reads the lines appended since the last read.
  void ReadLocked();
  void CountLineLocked(const std::string& line);
  // With m_mutex held: the console started afresh, nothing is pending.
  void ResyncLocked();

  const std::string m_file;
  std::mutex m_mutex;
  bool m_present = false;                       // the file was there at the last read
  long long m_offset = 0;                       // bytes of the file read so far
  std::string m_line;                           // the last line read, not ended yet
  bool m_line_counted = false;                  // m_line already counted, or begun before Restart
  std::map<long, long> m_delivered, m_handled;  // per code
  long m_handled_total = 0;
};
