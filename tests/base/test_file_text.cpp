// Whole-file writing by rename (also on a full disk), the message of a
// failed write, and printf into strings.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "FileText.h"
#include "SmallFileSystem.h"
#include "StringPrintf.h"
#include "TestSupport.h"

namespace {

// Covers three writes in turn: without a mode, with 0755, then without a mode again, which must
// keep 0755. It also checks that the error text is only the system message, and that reading a
// missing file fails.
TEST(FileText, ReplaceSetsTheModeOrKeepsTheOldOne)
{
  TempDir dir("vlq-files");
  const std::string path = dir.file("run.bat");
  std::string error;
  // This 5000-byte text is longer than its replacement, so the equality check below would catch
  // any leftover tail.
  ASSERT_TRUE(ReplaceFileText(path, std::string(5000, 'x'), &error)) << error;
  ASSERT_TRUE(ReplaceFileText(path, "exec ./NOWSIM\n", &error, 0755)) << error;
  std::string text;
  ASSERT_TRUE(ReadFileText(path, text));
  EXPECT_EQ(text, "exec ./NOWSIM\n");
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  // Without a mode the file keeps the one it has.
  ASSERT_TRUE(ReplaceFileText(path, "exec ./FORESIM\n", &error)) << error;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);

  EXPECT_FALSE(ReplaceFileText(dir.file("no/such/dir/run.bat"), "x", &error));
  EXPECT_EQ(error, "No such file or directory");
  EXPECT_FALSE(ReadFileText(dir.file("missing"), text));
}

// After two replaces, exactly one entry may remain in the folder, which shows the temporary file
// was renamed away rather than left behind.
TEST(FileText, AtomicWriteReplacesWholeFiles)
{
  TempDir dir("vlq-files");
  const std::string path = dir.file("obsData.dat");
  std::string error;
  ASSERT_TRUE(ReplaceFileText(path, "1 2 3\n4.5\n", &error)) << error;
  ASSERT_TRUE(ReplaceFileText(path, "7 8 9\n", &error)) << error;
  EXPECT_EQ(ReadFile(path), "7 8 9\n");
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1) << "no temporary file left behind";
  EXPECT_FALSE(ReplaceFileText(dir.file("no/such/dir/obsData.dat"), "x", &error));
  EXPECT_FALSE(error.empty());
  // A directory where the file should be: nothing of the attempt stays.
  ASSERT_TRUE(std::filesystem::create_directory(dir.file("in-the-way")));
  EXPECT_FALSE(ReplaceFileText(dir.file("in-the-way"), "x", &error));
  EXPECT_EQ(error, "Is a directory");
  // The two entries are obsData.dat and the in-the-way directory, so the failed attempt left no
  // temporary file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

// Each case points vms.lnk somewhere else. The link itself must survive with its text unchanged,
// and the file at its end receives the text when its folder exists.
TEST(FileText, ALinkStaysAndTheFileItNamesIsReplaced)
{
  TempDir dir("vlq-files");
  namespace fs = std::filesystem;
  std::string error;
  struct Case
  {
    const char* name;
    std::string linkTo;  // the link's text
    bool written;        // the file it names then holds the text
  };
  const Case cases[] = {
      {"to an existing file", "real.dat", true},
      {"to a file not there yet", "new.dat", true},
      {"through a second link", "second.lnk", true},
      {"into a folder that does not exist", "no/such/dir/x.dat", false},
  };
  ASSERT_TRUE(WriteFile(dir.file("real.dat"), "old"));
  // second.lnk names new.dat, so the third case writes new.dat through two links.
  fs::create_symlink("new.dat", dir.file("second.lnk"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string link = dir.file("vms.lnk");
    // The link is rebuilt for every case so each one starts from its own target.
    fs::remove(link);
    fs::create_symlink(c.linkTo, link);
    EXPECT_EQ(ReplaceFileText(link, "1\n", &error), c.written) << error;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link).string(), c.linkTo);
    EXPECT_EQ(ReadFile(link), c.written ? "1\n" : "");
  }
  // real.dat was written by the first case; new.dat was written by the second and again through
  // the chain in the third.
  EXPECT_EQ(ReadFile(dir.file("real.dat")), "1\n");
  EXPECT_EQ(ReadFile(dir.file("new.dat")), "1\n");
}

TEST(FileText, CopiesAreWholeOrNone)
{
  TempDir dir("vlq-files");
  const std::string from = dir.file("vms.dat"), to = dir.file("new_vms.dat");
  ASSERT_TRUE(WriteFile(from, "1\n      1     10     20     40     10   0.0  100.0 \n"));
  // The target is longer than the source, so a copy that overwrote it only in part would show up
  // in the comparison.
  ASSERT_TRUE(WriteFile(to, "an older and longer copy that must not survive in part\n"));
  std::string error;
  ASSERT_TRUE(ReplaceFileCopy(from, to, &error)) << error;
  EXPECT_EQ(ReadFile(to), ReadFile(from));
  // A source that cannot be read leaves the copy as it was.
  EXPECT_FALSE(ReplaceFileCopy(dir.file("missing.dat"), to, &error));
  EXPECT_EQ(error, "No such file or directory");
  EXPECT_EQ(ReadFile(to), ReadFile(from));
  // Nor does one that opens but cannot be read: no empty copy.
  EXPECT_FALSE(ReplaceFileCopy(dir.path(), to, &error));
  EXPECT_EQ(error, "Is a directory");
  EXPECT_EQ(ReadFile(to), ReadFile(from));
  std::string text = "kept";
  // A failed read leaves the output string as it was.
  EXPECT_FALSE(ReadFileText(dir.path(), text));
  EXPECT_EQ(text, "kept");
}

// The message turns a relative path into an absolute one from the current directory and resolves
// "./" and "../" parts. An absolute path stays as given, and ": reason" is omitted when no reason
// is passed. The working directory is restored at the end, which still runs because only EXPECT
// checks come before it.
TEST(FileText, TheMessageNamesTheWholePath)
{
  TempDir dir("vlq-files");
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  // Read back after the change so that the expected prefix is exactly what the process reports as
  // its current directory.
  const std::string here = std::filesystem::current_path().string();
  EXPECT_EQ(CannotWriteMessage("estimate/vms.dat", "No space left on device"),
            "Cannot write " + here + "/estimate/vms.dat: No space left on device");
  EXPECT_EQ(CannotWriteMessage("distribution.ini"), "Cannot write " + here + "/distribution.ini");
  EXPECT_EQ(CannotWriteMessage("./predict/../estimate/new_vms.dat", "Not a directory"),
            "Cannot write " + here + "/estimate/new_vms.dat: Not a directory");
  EXPECT_EQ(CannotWriteMessage("/run/Tallyhouse.ior", "Is a directory"),
            "Cannot write /run/Tallyhouse.ior: Is a directory");
  std::filesystem::current_path(old);
}

// On a full disk the new text does not fit: the old file stays byte for
// byte, and nothing of the attempt is left beside it.
class FileTextOnAFullDisk : public SmallFileSystemTest
{};

TEST_F(FileTextOnAFullDisk, TheOldFileStaysWhole)
{
  // When Outside() is true the test returns without checking anything.
  if (Outside())
    return;
  const std::string path = Path("incident.dat"), source = Path("source.dat");
  // The text is "150\n" plus 150 rows of 32 bytes each, 4804 bytes in all; the source holds twice
  // that, 9608 bytes.
  std::string old = "150\n";
  for (int i = 0; i < 150; ++i)
    old += "     10        20  5.0  9.0 0.5\n";
  ASSERT_TRUE(WriteFile(path, old));
  ASSERT_TRUE(WriteFile(source, old + old));
  // Both files are written before the disk is filled, so every later attempt needs space that is
  // no longer there.
  FillUp();
  std::string error;
  // Both modes must fail the same way and leave the old bytes untouched.
  for (mode_t mode : {mode_t{0644}, mode_t{0755}}) {
    EXPECT_FALSE(ReplaceFileText(path, old + "one more line\n", &error, mode));
    EXPECT_EQ(error, "No space left on device");
    EXPECT_EQ(ReadFile(path), old);
  }
  EXPECT_FALSE(ReplaceFileCopy(source, path, &error));
  EXPECT_EQ(error, "No space left on device");
  EXPECT_EQ(ReadFile(path), old);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(Mount()))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  // Only the filler and the two files may be present; a temporary file left by a failed attempt
  // would show up here.
  EXPECT_EQ(names, (std::vector<std::string>{".filler", "incident.dat", "source.dat"}));
  // With room again the same write goes through.
  FreeUp();
  // Once space is freed, a shorter text replaces the file normally.
  ASSERT_TRUE(ReplaceFileText(path, "0\n", &error)) << error;
  EXPECT_EQ(ReadFile(path), "0\n");
}

TEST(StringPrintf, TextsOfAnyLength)
{
  EXPECT_EQ(StringPrintf("Node %d in file %s", 7, "xy.dat"), "Node 7 in file xy.dat");
  EXPECT_EQ(StringPrintf("%s", ""), "");
  // Longer than any fixed buffer: nothing is cut.
  const std::string path(3000, 'p');
  EXPECT_EQ(StringPrintf("Cannot open %s", path.c_str()), "Cannot open " + path);
  std::string out = "a";
  // StringAppendF appends to what out already holds, so the leading "a" stays.
  StringAppendF(out, "%d %.1f|", 12, 2.5);
  StringAppendF(out, "%s.", path.c_str());
  EXPECT_EQ(out, "a12 2.5|" + path + ".");
}

}  // namespace
