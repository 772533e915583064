/*
 * Writes the scheduler, modules and output-option files by building their whole text and handing
 * it to ReplaceFileText. Reads scheduler.dat with its own integer scanner, which walks a fixed run
 * of values and keeps only the last one.
 */
#include "CycleSettings.h"

#include <cctype>
#include <climits>
#include <cstdio>

#include "FileHandle.h"
#include "FileText.h"
#include "StringPrintf.h"

namespace {

// One "%d" conversion: blanks skipped, an optional sign, digits. Unlike
// fscanf, a value out of the int range is clamped instead of undefined.
bool ScanInt(std::FILE* in, int* out)
{
  // Leading whitespace, line breaks included, is skipped, so values may be split over lines in any
  // way.
  int c;
  while ((c = std::fgetc(in)) != EOF && std::isspace(c)) {
  }
  long long sign = 1;
  if (c == '-' || c == '+') {
    sign = c == '-' ? -1 : 1;
    c = std::fgetc(in);
  }
  // When no digit follows, that character is pushed back and the conversion fails, but a sign
  // already read stays consumed.
  if (c == EOF || !std::isdigit(c)) {
    if (c != EOF)
      std::ungetc(c, in);
    return false;
  }
  long long v = 0;
  // Once v passes INT_MAX, digits are still consumed but no longer added, so v cannot overflow
  // long long. For example, "99999999999" gives INT_MAX, and "-2147483648" reaches v = 2147483648
  // and then exactly INT_MIN after the sign.
  for (; c != EOF && std::isdigit(c); c = std::fgetc(in))
    if (v <= INT_MAX)
      v = v * 10 + (c - '0');
  if (c != EOF)
    std::ungetc(c, in);
  v *= sign;
  *out = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
  return true;
}

}  // namespace

bool WriteSchedulerFile(const std::string& path, std::span<const int, kCycleEntries> cycle,
                        std::string* reason)
{
  return ReplaceFileText(path, SchedulerFileText(cycle), reason);
}

bool WriteModulesFile(const std::string& path, int runForesim1, int runNearvet, int runFarvet, int runOD,
                      std::string* reason)
{
  return ReplaceFileText(path, ModulesFileText(runForesim1, runNearvet, runFarvet, runOD), reason);
}

bool WriteOutputOptionFile(const std::string& path, const int first[kCycleEntries],
                           const int second[kCycleEntries], std::string* reason)
{
  std::string text;
  for (int i = 0; i < kCycleEntries; ++i)
    StringAppendF(text, "%d %d \n", first[i], second[i]);
  // The text ends in a fixed "1" line after the entry lines.
  text += "1\n";
  return ReplaceFileText(path, text, reason);
}

SchedulerReadResult ReadSchedulerFile(const std::string& path, int* ccObsInterval)
{
  UniqueFile f = OpenFile(path, "r");
  if (!f)
    return SchedulerReadResult::kNotOpened;
  int a = 0;
  // Seventeen values in all (2+3+2+3+2+2+1+1+1). Only a, which holds the last of them, is stored,
  // and it is stored only when every value was read.
  const int groups[] = {2, 3, 2, 3, 2, 2, 1, 1, 1};
  for (int n : groups)
    for (int i = 0; i < n; ++i)
      if (!ScanInt(f.get(), &a))
        return SchedulerReadResult::kMalformed;
  if (ccObsInterval)
    *ccObsInterval = a;
  return SchedulerReadResult::kRead;
}

std::string SchedulerOpenMessage(const std::string& path)
{
  return "Cannot open " + FullPathText(path);
}
