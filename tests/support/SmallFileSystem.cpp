/*
 * Gives a test a tiny tmpfs by running the test twice. In the outer run SetUp finds no mount
 * variable, checks that unshare may make the namespaces, and re-runs only the current test under
 * unshare with the variable naming a fresh directory. It then judges the outer test by the inner
 * run's exit code and its OK line. In the inner run SetUp mounts a tmpfs of m_bytes on that
 * directory, which makes Outside() false. FillUp and FreeUp add and remove one filler file below
 * the mount.
 */
#include "SmallFileSystem.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "TestSupport.h"

namespace {

// Set in the inner run: the directory to mount the file system on.
const char kMountVariable[] = "VLQ_SMALL_FS_MOUNT";
const char kFillerName[] = ".filler";

// Used both for the refusal probe and for the real re-run, so the probe checks exactly the
// namespaces the inner run asks for.
const std::vector<std::string> kUnshare = {"--user", "--map-root-user", "--mount"};

std::string ThisProgram()
{
  std::vector<char> buf(4096);
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  // readlink adds no terminator, so the returned length n builds the string; a failure gives an
  // empty path.
  return n > 0 ? std::string(buf.data(), static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

void SmallFileSystemTest::SetUp()
{
  if (const char* mount = std::getenv(kMountVariable); mount && *mount) {
    const std::string options = "size=" + std::to_string(m_bytes);
    // The mount works only as the root mapped by --map-root-user inside the new mount namespace.
    ASSERT_EQ(::mount("vlq-small", mount, "tmpfs", 0, options.c_str()), 0)
        << "mount tmpfs on " << mount << ": " << std::strerror(errno);
    m_mount = mount;
    return;
  }

  if (const std::string why = UnshareRefusal(kUnshare); !why.empty())
    GTEST_SKIP() << "a full disk needs a mount namespace of its own: " << why;
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string test = std::string(info->test_suite_name()) + "." + info->name();
  // work, with its mount directory and the inner output, is removed when SetUp returns, after the
  // inner run has ended.
  TempDir work("vlq-smallfs");
  const std::string mount = work.file("mnt");
  ASSERT_EQ(::mkdir(mount.c_str(), 0755), 0);

  ChildProcess::Options o;
  o.env = {std::string(kMountVariable) + "=" + mount};
  o.stdout_file = o.stderr_file = work.file("inner.txt");
  std::vector<std::string> args = kUnshare;
  args.push_back(ThisProgram());
  args.push_back("--gtest_filter=" + test);
  ChildProcess inner;
  ASSERT_TRUE(inner.Start("unshare", args, o));
  ASSERT_TRUE(inner.Wait(std::chrono::seconds(240))) << "the inner run of " << test << " did not end";
  const std::string output = ReadFile(work.file("inner.txt"));
  EXPECT_EQ(inner.ExitCode(), 0) << "the inner run of " << test << " failed:\n" << output;
  // An inner run that ran nothing would pass unseen.
  if (inner.ExitCode() == 0) {
    EXPECT_NE(output.find("[       OK ] " + test), std::string::npos) << output;
  }
}

void SmallFileSystemTest::FillUp()
{
  const int fd = ::open(Path(kFillerName).c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  const std::vector<char> block(4096, 'f');
  // Whole blocks, then single bytes, until the file system refuses.
  for (const std::size_t size : {block.size(), std::size_t{1}})
    while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
    }
  ::close(fd);
}

void SmallFileSystemTest::FreeUp()
{
  ::unlink(Path(kFillerName).c_str());
}
