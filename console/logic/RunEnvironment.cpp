/*
 * Prepares a run directory: the batch files that start the naming service and the programs, and a
 * shell file carrying the run's environment. WriteBatchFiles checks the naming service address,
 * then makes the NAMEDIR link and the batch files, folding any failure into one reason string.
 * SetupEnvironment compares the run directory and local address with the environment and
 * distribution.ini, rewrites the environment file only when something differs, and returns what it
 * set as ordered messages. The no-argument form gathers that state from the process and hands it
 * to the same routine.
 */
#include "RunEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "BatchFiles.h"
#include "DistributionScheme.h"
#include "FileText.h"
#include "IniFile.h"
#include "SystemSettings.h"

namespace {

constexpr const char* kEnvironmentSection = "SYSTEMVARSEV";

}  // namespace

bool WriteBatchFiles(const std::string& runDir, const std::string& nameServiceHost, std::string* error,
                     std::vector<std::string>* warnings, const std::string& programDir)
{
  std::string why;
  // The address is checked before anything is written, so a bad address leaves the run directory
  // untouched.
  if (!IsNameServiceAddress(nameServiceHost)) {
    why = "the naming service's address must be host:port, not \"" + nameServiceHost + "\"";
  } else {
    std::string linkWarning;
    // A program found in programDir (the run directory when empty) is run
    // from there; any other is looked up in PATH when its batch file runs.
    const std::filesystem::path dir = programDir.empty() ? runDir : programDir;
    // Chosen per program: an executable in the program folder is written as an absolute path, so
    // it still runs after its batch file changes folders; otherwise the bare image name is left to
    // PATH, with a warning only when PATH does not hold it now.
    const auto command = [&](const RunProgram& p) {
      const std::filesystem::path local = dir / p.image;
      if (IsExecutableFile(local.string()))
        return ProgramCommand{std::filesystem::absolute(local).string(), {}};
      if (warnings && FindInPath(p.image).empty())
        warnings->push_back(std::string(p.image) + " not found; " + p.key + ".bat starts it from PATH");
      return ProgramCommand{p.image, {}};
    };
    // No batch file is written when the link cannot be made; either failure leaves its reason in
    // why. The link's warning is passed on only when everything succeeded.
    if (WriteNameServiceLink(runDir, why, &linkWarning) &&
        ::WriteBatchFiles(runDir, nameServiceHost, command, why)) {
      if (warnings && !linkWarning.empty())
        warnings->push_back(linkWarning);
      return true;
    }
  }
  // The reason is stored only when the caller asked for it.
  if (error)
    *error = why;
  return false;
}

std::string FormatEnvironmentFile(const std::string& runDir, const std::string& nameServiceHost)
{
  std::string out;
  out += "# Environment of a VORLANTIS-Q run directory. Take it into the shell that\n";
  out += "# starts the console (\". ./vorlantisq_env.sh\", or from ~/.profile).\n";
  // Values are shell-quoted so a run directory with spaces or quotes survives sourcing.
  out += "export QELM_RUN_DIR=" + ShellQuote(runDir) + "\n";
  // With no host the variable is not exported at all, leaving any existing value in the shell.
  if (!nameServiceHost.empty())
    out += "export QELM_NAME_SERVICE_HOST=" + ShellQuote(nameServiceHost) + "\n";
  out += "# The run directory goes in front of PATH, once.\n";
  // Surrounding PATH with colons lets one pattern find the run directory at the start, middle or
  // end, so sourcing twice adds it once; ${PATH:+:${PATH}} avoids a trailing colon when PATH is
  // empty.
  out += "case \":${PATH}:\" in\n";
  out += "*\":${QELM_RUN_DIR}:\"*) ;;\n";
  out += "*) export PATH=\"${QELM_RUN_DIR}${PATH:+:${PATH}}\" ;;\n";
  out += "esac\n";
  return out;
}

EnvironmentSetup SetupEnvironment(const EnvironmentState& s)
{
  EnvironmentSetup result;
  // A missing key reads as "", which differs from any non-empty run directory, so a fresh ini
  // always sets PATH.
  const bool setPath = IniReadString(kEnvironmentSection, "PATH", "", s.iniPath) != s.runDir;
  const bool setRunDir = s.envRunDir != s.runDir;
  const bool haveIP = s.localIP && !s.localIP->empty();
  const std::string wantedHost = haveIP ? *s.localIP + ":" + std::to_string(kNameServicePort) : std::string();
  // An unset variable (nullopt) compares unequal to the wanted string, so it counts as to be set.
  const bool setHost = haveIP && s.envNameServiceHost != wantedHost;

  // Without a local address the naming service's variable keeps whatever
  // value it has (never ":10013").
  const std::string host = haveIP ? wantedHost : s.envNameServiceHost.value_or("");
  std::vector<std::string> done;
  // The file always carries all three settings, so any single difference rewrites it whole.
  if (setPath || setRunDir || setHost) {
    std::string reason;
    if (!ReplaceFileText(s.envFilePath, FormatEnvironmentFile(s.runDir, host), &reason)) {
      result.messages.push_back(CannotWriteMessage(s.envFilePath, reason));
      // On a failed write only that message is returned: no ini key is updated and no variable is
      // reported as set.
      return result;
    }
    result.fileWritten = true;
  }
  // Ini failures are gathered so the set messages still appear and one closing message names the
  // ini file.
  bool iniFailed = false;
  if (setPath) {
    iniFailed |= !IniWriteString(kEnvironmentSection, "PATH", s.runDir, s.iniPath);
    result.messages.push_back("VORLANTIS just setup environmental variable PATH as " + s.runDir +
                              ":$PATH.\n");
  }
  if (setRunDir)
    result.messages.push_back("VORLANTIS-Q just setup environmental variable QELM_RUN_DIR as " + s.runDir +
                              ".\n");
  if (!haveIP) {
    result.messages.push_back(
        "The address of the local machine is not available: QELM_NAME_SERVICE_HOST is not set.\n");
  } else if (setHost) {
    iniFailed |= !IniWriteString(kEnvironmentSection, "IP", *s.localIP, s.iniPath);
    result.messages.push_back("VORLANTIS just setup environmental variable QELM_NAME_SERVICE_HOST as " +
                              wantedHost + ".\n");
  }
  if (iniFailed)
    result.messages.push_back(DistributionWriteMessage(s.iniPath));
  if (result.fileWritten)
    result.messages.push_back("The variables take effect in a shell that has run \". " +
                              FullPathText(s.envFilePath) +
                              "\" (add that line to ~/.profile to keep them).\n");
  return result;
}

EnvironmentSetup SetupEnvironment()
{
  EnvironmentState s;
  std::error_code ec;
  // On failure current_path returns an empty path, leaving runDir empty.
  s.runDir = std::filesystem::current_path(ec).string();
  s.localIP = FirstAddressOf(LocalMachineName());
  // A null from getenv means unset, so the optional stays nullopt.
  if (const char* v = std::getenv("QELM_RUN_DIR"))
    s.envRunDir = v;
  if (const char* v = std::getenv("QELM_NAME_SERVICE_HOST"))
    s.envNameServiceHost = v;
  return SetupEnvironment(s);
}
