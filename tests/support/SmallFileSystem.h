// A full disk for a test: the test runs a second time in a user and mount
// namespace of its own (unshare --user --map-root-user --mount), where a
// tmpfs of a few kilobytes is mounted on a fresh directory. Nothing is
// mounted outside that namespace, and it ends with the inner run.
//
//   class FullDisk : public SmallFileSystemTest {};
//   TEST_F(FullDisk, AFailedWriteKeepsTheFile)
//   {
//     if (Outside())
//       return;                // the inner run's outcome is this test's
//     WriteFile(Path("a.dat"), "old");
//     FillUp();               // no byte left
//     ... write over a.dat, expect it to fail and a.dat to be "old" ...
//   }
//
// The outer run (the test as CTest starts it) runs only this one test
// again, inside the namespace, and fails with the inner run's output when
// it fails; it skips when the namespace cannot be made here.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

class SmallFileSystemTest : public ::testing::Test
{
protected:
  // The size of the file system (tmpfs rounds it up to whole pages).
  explicit SmallFileSystemTest(std::size_t bytes = 64 * 1024) : m_bytes(bytes) {}

  // Outer run: runs this test again inside the namespace and checks its
  // outcome (or skips). Inner run: mounts the file system.
  void SetUp() override;

  // True in the outer run: the test body returns at once.
  bool Outside() const { return m_mount.empty(); }
  // The mount point (inner run only) and a path below it.
  const std::string& Mount() const { return m_mount; }
  std::string Path(const std::string& name) const { return m_mount + "/" + name; }

  // Fills the file system with one file until no byte is left; FreeUp
  // removes that file again.
  void FillUp();
  void FreeUp();

private:
  std::size_t m_bytes;
  std::string m_mount;
};
