/*
 * Builds and writes the /bin/sh scripts that start the naming service and each program of
 * RunPrograms(), plus the NAMEDIR link the naming-service script runs. WriteBatchFiles first
 * checks the address with IsNameServiceAddress. It then writes naming_service.bat, then each
 * program's folder and <key>.bat, the texts coming from NamingServiceBatText and ProgramBatText.
 * Every word taken from data passes through ShellQuote. CdLine makes each script work from its own
 * location rather than the caller's directory.
 */
#include "BatchFiles.h"

#include "FileText.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

// The line that takes the script to its folder of the run directory (the
// script's own directory when `folder` is empty).
std::string CdLine(const std::string& folder = "")
{
  // Example: folder "mod" gives cd "$(dirname "$0")/mod" || exit 1; the exit keeps exec from
  // running in the wrong directory.
  const std::string dir = folder.empty() ? "$(dirname \"$0\")" : "$(dirname \"$0\")/" + folder;
  return "cd \"" + dir + "\" || exit 1\n";
}

// Where a program runs, for its batch file's first comment line.
std::string RunsIn(const RunProgram& program)
{
  // folder is a C string, so an empty one begins with its terminating NUL.
  if (!*program.folder)
    return "runs in the run directory";
  return std::string("runs in the run directory's folder ") + program.folder;
}

}  // namespace

std::string ShellQuote(const std::string& s)
{
  // Example: it's becomes 'it'\''s'; an empty string becomes '', still one word.
  std::string out = "'";
  for (char c : s) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  out += "'";
  return out;
}

std::string FindInPath(const std::string& name)
{
  std::string found = FindInPathList(name, std::getenv("PATH"));
  // The fixed list is searched only when PATH yields nothing, so a PATH entry wins.
  if (found.empty())
    found = FindInPathList(name, "/usr/bin:/usr/sbin:/usr/local/bin:/bin:/sbin");
  return found;
}

bool WriteNameServiceLink(const std::string& runDir, std::string& error, std::string* warning)
{
  std::string omni = FindInPath("omniNames");
  if (omni.empty()) {
    if (warning)
      *warning = "omniNames not found; NAMEDIR points to \"omniNames\"";
    omni = "omniNames";
  }
  const std::filesystem::path link = std::filesystem::path(runDir) / "NAMEDIR";
  std::error_code ec;
  // create_symlink fails when the name already exists, so any old link is removed first; remove's
  // own error is ignored, and ec is set again by create_symlink.
  std::filesystem::remove(link, ec);
  std::filesystem::create_symlink(omni, link, ec);
  if (ec) {
    error = "cannot create the link " + link.string() + ": " + ec.message();
    return false;
  }
  return true;
}

bool IsNameServiceAddress(const std::string& address)
{
  const std::size_t colon = address.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == address.size())
    return false;
  for (char c : address) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '-' || c == '_' || c == ':' || c == '[' || c == ']';
    if (!plain)
      return false;
  }
  for (std::size_t i = colon + 1; i < address.size(); ++i)
    if (address[i] < '0' || address[i] > '9')
      return false;
  return true;
}

std::string NamingServiceBatText(const std::string& nsHost)
{
  // host:port, the port after the last colon (an IPv6 host is bracketed).
  const std::size_t colon = nsHost.rfind(':');
  // Without a colon the whole string is the host and the port is empty.
  const std::string host = colon == std::string::npos ? nsHost : nsHost.substr(0, colon);
  const std::string port = colon == std::string::npos ? std::string() : nsHost.substr(colon + 1);
  std::string out;
  out += "# Naming_Service: the naming service of the run, under the image name NAMEDIR\n";
  out += "# (a link to omniNames), listening on " + nsHost + "; its data files are kept\n";
  out += "# in NameService/ and started afresh each time.\n";
  out += CdLine();
  // The old data directory is deleted and remade, so each start begins with no registrations.
  out += "rm -rf NameService\n";
  out += "mkdir -p NameService || exit 1\n";
  out += "exec ./NAMEDIR -start " + ShellQuote(port) +
         " -always -datadir \"$PWD/NameService\" -ORBendPoint " +
         ShellQuote("giop:tcp:" + host + ":" + port) + "\n";
  return out;
}

std::string ProgramBatText(const RunProgram& program, const ProgramCommand& command,
                           const std::string& nsHost)
{
  std::string out;
  out += std::string("# ") + program.title + ": " + RunsIn(program) + "; reaches the naming\n";
  out += "# service at " + nsHost + ".\n";
  out += CdLine(program.folder);
  // exec replaces the shell, and a relative program path is resolved from the folder the script
  // just changed to.
  out += "exec " + ShellQuote(command.program);
  // The instance argument is written only when instance is set.
  if (program.instance)
    out += " " + ShellQuote(program.instance);
  for (const std::string& a : command.args)
    out += " " + ShellQuote(a);
  // The system's ORB arguments; every program of the system takes them
  // through qelm_orb_init, which gives omniORB the address as corbaloc.
  out += " -ORBInitRef " + ShellQuote("NameService=iiop://" + nsHost + "/NameService") +
         " -ORBDottedDecimalAddresses 1\n";
  return out;
}

bool WriteBatchFiles(const std::string& runDir, const std::string& nsHost,
                     const std::function<ProgramCommand(const RunProgram&)>& command, std::string& error)
{
  if (!IsNameServiceAddress(nsHost)) {
    error = "the naming service's address must be host:port, not \"" + nsHost + "\"";
    return false;
  }
  // An empty runDir means the current directory.
  const std::string dir = runDir.empty() ? std::string(".") : runDir;
  // Each batch file is replaced whole, runnable by everyone.
  auto write = [&error](const std::string& path, const std::string& text) {
    std::string reason;
    if (ReplaceFileText(path, text, &reason, 0755))
      return true;
    error = "cannot write " + path + ": " + reason;
    return false;
  };
  // naming_service.bat is written first; if it fails, no program's file is touched.
  if (!write(dir + "/naming_service.bat", NamingServiceBatText(nsHost)))
    return false;
  for (const RunProgram& p : RunPrograms()) {
    if (*p.folder) {
      // The folder the batch file changes to, so that it starts.
      const std::filesystem::path folder = std::filesystem::path(dir) / p.folder;
      std::error_code ec;
      // create_directories succeeds without error when the folder already exists.
      std::filesystem::create_directories(folder, ec);
      if (ec) {
        error = "cannot create " + folder.string() + ": " + ec.message();
        return false;
      }
    }
    // Stops at the first failure; files written before it remain.
    if (!write(dir + "/" + p.key + ".bat", ProgramBatText(p, command(p), nsHost)))
      return false;
  }
  return true;
}
