// ConsoleProgress on a file written as the console writes debug.log: each
// line after its line break, appended by open, write and close.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ConsoleProgress.h"
#include "TestSupport.h"
#include "qelm_msg_codes.h"

namespace {

void Append(const std::string& file, const std::string& text)
{
  std::FILE* f = std::fopen(file.c_str(), "a");
  ASSERT_NE(f, nullptr);
  std::fputs(text.c_str(), f);
  std::fclose(f);
}

// What the file held at Restart is not counted, however large, and a line
// the console was still writing then is not taken for one written after.
TEST(ConsoleProgress, CountsOnlyWhatIsWrittenAfterRestart)
{
  TempDir dir("vlq-console-progress");
  const std::string log = dir.file("debug.log");
  std::string earlier;
  for (int i = 0; i < 20000; ++i)
    earlier += "\nNOWSIM simulation ended.";
  ASSERT_TRUE(WriteFile(log, earlier + "\nNOWSIM simu"));
  ConsoleProgress progress(log);
  progress.Restart();
  const long handled = progress.Handled();

  progress.Delivered(MSG_NOWSIM_ENDED);
  progress.Delivered(MSG_FARVET_ENDED);
  progress.Delivered(MSG_CYCLIC_STARTED);  // no records: not waited for
  EXPECT_EQ(progress.Pending(), 2);
  ASSERT_NO_FATAL_FAILURE(Append(log, "lation ended."));
  EXPECT_EQ(progress.Pending(), 2) << "the end of a line begun before Restart";
  ASSERT_NO_FATAL_FAILURE(Append(log, "\nNOWSIM simulation ended."));
  EXPECT_EQ(progress.Pending(), 1);
  ASSERT_NO_FATAL_FAILURE(Append(log, "\nMessage " + std::to_string(MSG_FARVET_ENDED) + " dropped: gone"));
  EXPECT_EQ(progress.Pending(), 0);
  EXPECT_EQ(progress.Handled(), handled + 2);

  // A console that starts afresh empties the file: nothing is pending.
  progress.Delivered(MSG_NOWSIM_ENDED);
  EXPECT_EQ(progress.Pending(), 1);
  ASSERT_TRUE(WriteFile(log, ""));
  EXPECT_EQ(progress.Pending(), 0);
}

}  // namespace
