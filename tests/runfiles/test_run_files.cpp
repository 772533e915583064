// The batch files and distribution.ini that the console and the sample
// run-directory generator both write: golden bytes, each program's folder,
// the files and folders written, the refused naming-service addresses; and
// modules.dat read back as Management reads it.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <vector>

#include "BatchFiles.h"
#include "CycleFiles.h"
#include "FileText.h"
#include "RunPrograms.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Scans RunPrograms() for the key and throws logic_error when none matches, so a mistyped key in a
// case fails the test instead of yielding a dangling reference.
const RunProgram& Program(const std::string& key)
{
  for (const RunProgram& p : RunPrograms())
    if (key == p.key)
      return p;
  throw std::logic_error("no program " + key);
}

TEST(BatchFiles, NamingServiceGoldenBytes)
{
  EXPECT_EQ(NamingServiceBatText("127.0.0.1:10013"),
            "# Naming_Service: the naming service of the run, under the image name NAMEDIR\n"
            "# (a link to omniNames), listening on 127.0.0.1:10013; its data files are kept\n"
            "# in NameService/ and started afresh each time.\n"
            "cd \"$(dirname \"$0\")\" || exit 1\n"
            "rm -rf NameService\n"
            "mkdir -p NameService || exit 1\n"
            "exec ./NAMEDIR -start '10013' -always -datadir \"$PWD/NameService\" "
            "-ORBendPoint 'giop:tcp:127.0.0.1:10013'\n");
  // An IPv6 host keeps its brackets; the port follows the last colon.
  const std::string v6 = NamingServiceBatText("[::1]:2809");
  // Only the exec line is searched for the IPv6 address, so its header wording is not pinned here.
  EXPECT_NE(v6.find("exec ./NAMEDIR -start '2809' -always -datadir \"$PWD/NameService\" "
                    "-ORBendPoint 'giop:tcp:[::1]:2809'\n"),
            std::string::npos)
      << v6;
}

TEST(BatchFiles, ProgramGoldenBytes)
{
  struct Case
  {
    const char* key;
    ProgramCommand command;
    const char* text;
  };
  // Every word is single-quoted and an embedded quote becomes '\'', so "/opt/it's/FORESIM" is
  // written as '/opt/it'\''s/FORESIM'; the instance "1" goes before the command's own arguments
  // "--seed" "7".
  const Case cases[] = {
      // The record store runs in the run directory.
      {"tallyhouse",
       {"Tallyhouse", {}},
       "# Tallyhouse: runs in the run directory; reaches the naming\n"
       "# service at host-a:2809.\n"
       "cd \"$(dirname \"$0\")\" || exit 1\n"
       "exec 'Tallyhouse' -ORBInitRef 'NameService=iiop://host-a:2809/NameService' "
       "-ORBDottedDecimalAddresses 1\n"},
      // The second FORESIM runs in predict1; its instance argument comes
      // first; a quote in a path stays one word.
      {"foresim1",
       {"/opt/it's/FORESIM", {"--seed", "7"}},
       "# FORE-SIM1: runs in the run directory's folder predict1; reaches the naming\n"
       "# service at host-a:2809.\n"
       "cd \"$(dirname \"$0\")/predict1\" || exit 1\n"
       "exec '/opt/it'\\''s/FORESIM' '1' '--seed' '7' "
       "-ORBInitRef 'NameService=iiop://host-a:2809/NameService' -ORBDottedDecimalAddresses 1\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProgramBatText(Program(c.key), c.command, "host-a:2809"), c.text) << c.key;
}

// Each program's folder: the modules in folders of their own, Management
// and the record store in the run directory.
TEST(BatchFiles, EachProgramChangesToItsFolder)
{
  const std::pair<const char*, const char*> cases[] = {
      {"foresim", "/predict"}, {"foresim1", "/predict1"}, {"nowsim", "/estimate"},
      {"nearvet", "/NEARVET"}, {"farvet", "/farvet"},     {"management", ""},
      {"tallyhouse", ""},      {"ode", "/odestimate"},    {"odp", "/odpredict"},
  };
  // Ties the table's size to kRunProgramCount, so a program added without a folder row here fails
  // at once.
  ASSERT_EQ(std::size(cases), static_cast<std::size_t>(kRunProgramCount));
  for (const auto& [key, folder] : cases) {
    const std::string text = ProgramBatText(Program(key), ProgramCommand{"P", {}}, "h:1");
    // An empty folder (management, tallyhouse) leaves the cd line ending right after the dirname
    // quote, i.e. in the run directory itself.
    EXPECT_NE(text.find("\ncd \"$(dirname \"$0\")" + std::string(folder) + "\" || exit 1\n"),
              std::string::npos)
        << key << ":\n"
        << text;
  }
  // Lookup matches the image together with the instance; a null instance picks the unnumbered
  // program, and NOWSIM with "1" or the naming service image NAMEDIR give nullptr.
  EXPECT_EQ(FindRunProgram("FORESIM", "1"), &Program("foresim1"));
  EXPECT_EQ(FindRunProgram("FORESIM", nullptr), &Program("foresim"));
  EXPECT_EQ(FindRunProgram("NOWSIM", "1"), nullptr);
  EXPECT_EQ(FindRunProgram("NAMEDIR", nullptr), nullptr);
}

TEST(BatchFiles, WritesTheNamingServiceAndOneFilePerKey)
{
  TempDir dir("vlq-bat");
  std::string error;
  // The callback gives each program its own image and no arguments, so each written file can be
  // compared byte for byte with ProgramBatText for that same command.
  ASSERT_TRUE(WriteBatchFiles(
      dir.path(), "127.0.0.1:10013",
      [](const RunProgram& p) {
        return ProgramCommand{p.image, {}};
      },
      error))
      << error;
  int files = 0;
  std::set<std::string> folders;
  // Subdirectories are collected apart; every other entry must be a batch file with mode exactly
  // 0755.
  for (const auto& e : fs::directory_iterator(dir.path())) {
    if (e.is_directory()) {
      folders.insert(e.path().filename().string());
      continue;
    }
    struct stat st;
    ASSERT_EQ(::stat(e.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u) << e.path();
    ++files;
  }
  // naming_service.bat plus one file per program; only seven folders are expected because
  // management and tallyhouse share the run directory.
  EXPECT_EQ(files, 1 + kRunProgramCount);
  // The folders the batch files change to are made.
  EXPECT_EQ(folders, (std::set<std::string>{"estimate", "predict", "predict1", "NEARVET", "farvet",
                                            "odestimate", "odpredict"}));
  EXPECT_EQ(ReadFile(dir.file("naming_service.bat")), NamingServiceBatText("127.0.0.1:10013"));
  for (const RunProgram& p : RunPrograms())
    EXPECT_EQ(ReadFile(dir.file(std::string(p.key) + ".bat")),
              ProgramBatText(p, ProgramCommand{p.image, {}}, "127.0.0.1:10013"))
        << p.key;
}

// Run by /bin/sh from anywhere, each batch file starts its program in the
// program's folder with the naming service written into it, whatever the
// environment says: here a script that writes where it runs and its
// arguments.
TEST(BatchFiles, ProgramsStartInTheirFoldersWithTheWrittenAddress)
{
  TempDir dir("vlq-bat");
  TempDir bin("vlq-bat-bin");
  const std::string probe = bin.file("probe");
  // The probe writes its physical working directory and then each argument, one per line, into
  // started_here in whatever directory it was started in.
  ASSERT_TRUE(ReplaceFileText(probe, "#!/bin/sh\nprintf '%s\\n' \"$(pwd -P)\" \"$@\" > started_here\n",
                              nullptr, 0755));
  std::string error;
  ASSERT_TRUE(WriteBatchFiles(
      dir.path(), "127.0.0.1:10013",
      [&](const RunProgram&) {
        return ProgramCommand{probe, {}};
      },
      error))
      << error;
  // Canonical, so the expected path matches pwd -P even when the temp directory sits behind a
  // symlink.
  const std::string run = fs::canonical(dir.path()).string();
  for (const RunProgram& p : RunPrograms()) {
    // An empty folder string (first character NUL) means the run directory.
    const std::string folder = *p.folder ? run + "/" + p.folder : run;
    // A stale started_here is removed so the read below proves this run of the batch file wrote
    // it.
    fs::remove(folder + "/started_here");
    ChildProcess sh;
    ChildProcess::Options o;
    o.env = {"QELM_NAME_SERVICE_HOST=10.9.9.9:2809"};
    ASSERT_TRUE(sh.Start("/bin/sh", {run + "/" + p.key + ".bat"}, o)) << p.key;
    ASSERT_TRUE(sh.Wait(std::chrono::seconds(30))) << p.key;
    EXPECT_EQ(sh.ExitCode(), 0) << p.key;
    // For foresim1 this expects ".../predict1", then "1", then -ORBInitRef, the NameService URL,
    // -ORBDottedDecimalAddresses and 1, one per line.
    EXPECT_EQ(
        ReadFile(folder + "/started_here"),
        folder + "\n" + (p.instance ? std::string(p.instance) + "\n" : "") +
            "-ORBInitRef\nNameService=iiop://127.0.0.1:10013/NameService\n-ORBDottedDecimalAddresses\n1\n")
        << p.key;
  }
}

TEST(BatchFiles, RefusedAddressesWriteNothing)
{
  // Each address lacks a host or numeric port or carries a space, quote, command substitution or
  // newline; each must fail with an error text and leave the directory empty, so checking comes
  // before any file is written.
  for (const char* address :
       {"", "10013", "host:", ":10013", "host:port", "host name:1", "a\"b:1", "$(rm):1", "host:1\nexec x"}) {
    TempDir dir("vlq-bat");
    std::string error;
    EXPECT_FALSE(WriteBatchFiles(
        dir.path(), address,
        [](const RunProgram& p) {
          return ProgramCommand{p.image, {}};
        },
        error))
        << address;
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_empty(dir.path())) << address;
  }
  // Accepted forms include a bracketed IPv6 host and a host name with dots, hyphens and
  // underscores.
  for (const char* address : {"127.0.0.1:10013", "[::1]:2809", "ns-host.example_1:1"})
    EXPECT_TRUE(IsNameServiceAddress(address)) << address;
}

TEST(DistributionIni, GoldenBytesInTheServerStepsOrder)
{
  // Default values write 0 for every key, in the fixed order foresim through odp under the
  // [VORLANTISQ] section.
  EXPECT_EQ(DistributionIniText(DistributionValues{}),
            "[VORLANTISQ]\nforesim=0\nforesim1=0\nnowsim=0\nnearvet=0\nfarvet=0\nmanagement=0\n"
            "tallyhouse=0\node=0\nodp=0\n");
  // The aggregate's positions follow that key order, and each value is written as given, -1
  // included.
  EXPECT_EQ(DistributionIniText(DistributionValues{0, 0, 0, 1, 1, 1, 1, 0, -1}),
            "[VORLANTISQ]\nforesim=0\nforesim1=0\nnowsim=0\nnearvet=1\nfarvet=1\nmanagement=1\n"
            "tallyhouse=1\node=0\nodp=-1\n");
}

TEST(ModulesFile, ReadsBackWhatTheWriterWrites)
{
  struct Case
  {
    int f1, nv, fv, od;
  };
  // Each combination of the four writer flags is read back; the first two fields of ModulesRun
  // come back true in every case.
  for (const Case& c : {Case{0, 0, 0, 0}, Case{1, 0, 1, 0}, Case{0, 1, 0, 1}, Case{1, 1, 1, 1}}) {
    ModulesRun run{};
    ASSERT_TRUE(ReadModulesFileText(ModulesFileText(c.f1, c.nv, c.fv, c.od), run));
    EXPECT_EQ(run, (ModulesRun{true, true, c.f1 != 0, c.nv != 0, c.fv != 0, c.od != 0}));
  }
}

TEST(ModulesFile, ReadsSixNumbersAndRefusesAnythingElse)
{
  // A read that is refused must not touch the flags, so each run starts from this pattern and a
  // partial write would show as a mismatch.
  const ModulesRun untouched{false, true, false, true, false, true};
  // The flags read, or none for a text refused (the flags stay as they were).
  const std::vector<std::tuple<const char*, const char*, std::optional<ModulesRun>>> cases = {
      {"any spacing, a number other than 0 runs", "  1 0\t2\n\n-1 0 1",
       ModulesRun{true, false, true, true, false, true}},
      {"without the comment block", "0\n0\n0\n0\n0\n0\n", ModulesRun{}},
      {"empty", "", std::nullopt},
      {"five lines", "1\n1\n1\n1\n1\n", std::nullopt},
      {"a word among them", "1\n1\nyes\n1\n1\n1\n", std::nullopt},
      {"a fraction", "1\n1\n0.5\n1\n1\n1\n", std::nullopt},
      {"a number too long", "1\n1\n99999999999999999999\n1\n1\n1\n", std::nullopt},
  };
  // The return value says whether the text was accepted; e.g. "  1 0\t2\n\n-1 0 1" yields six
  // numbers, each nonzero one read as true.
  for (const auto& [name, text, expected] : cases) {
    ModulesRun run = untouched;
    EXPECT_EQ(ReadModulesFileText(text, run), expected.has_value()) << name;
    EXPECT_EQ(run, expected.value_or(untouched)) << name;
  }
}

}  // namespace
