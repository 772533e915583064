// vlq_make_rundir: lays out a sample run directory with a synthetic grid
// network (see usage below).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "RunDirGen.h"

namespace {

// Printed to stdout for --help and appended to several usage errors on stderr; the rule that
// --links excludes --rows and --cols is only stated here and is enforced after the argument loop.
const char kUsage[] =
    "usage: vlq_make_rundir <dir> [--rows R --cols C | --links N] [--seed S]\n"
    "                       [--bindir DIR] [--ns-host HOST:PORT]\n"
    "\n"
    "Writes a run directory for a synthetic grid network: estimate/ with the\n"
    "network files, predict/ and predict1/, NEARVET/referencetable.txt,\n"
    "odestimate/, farvet/, odpredict/, scheduler.dat, modules.dat, distribution.ini\n"
    "(every program on the server machine), ScenarioManager.db (the scenario\n"
    "table, one row per prediction instance) and one batch file per program\n"
    "(naming_service.bat and <key>.bat), each run by /bin/sh: a module runs in\n"
    "its own folder (nowsim in estimate/, foresim in predict/, foresim1 in\n"
    "predict1/, nearvet in NEARVET/, farvet in farvet/, ode in odestimate/, odp\n"
    "in odpredict/), the others in the run directory.\n"
    "\n"
    "  --rows R --cols C  a full grid of R x C nodes (default 8 x 8)\n"
    "  --links N          exactly N links, on a grid as square as it gets\n"
    "  --seed S           seed of the network's geometry and of the modules' values (default 1)\n"
    "  --bindir DIR       where the programs are: DIR itself or a build tree under it\n"
    "                     (DIR/tallyhouse/Tallyhouse, DIR/standins/management/Management,\n"
    "                     DIR/standins/modules/NOWSIM ...); default: the build tree of\n"
    "                     vlq_make_rundir itself. The batch files hold absolute paths.\n"
    "  --ns-host H:P      the naming service's address, written into the batch files\n"
    "                     (default 127.0.0.1:10013)\n";

// Succeeds only if the whole string is a base-10 number in [lo, hi]. Empty text, trailing
// characters ("12x"), overflow and out-of-range values all fail. strtoll still skips leading
// whitespace and takes a sign, so " +5" passes. out is left unchanged on failure.
bool ParseInt(const char* s, long long lo, long long hi, long long& out)
{
  char* end = nullptr;
  // strtoll sets errno only on overflow, so a stale errno left by an earlier call would otherwise
  // reject a good number.
  errno = 0;
  const long long v = std::strtoll(s, &end, 10);
  if (errno != 0 || end == s || *end != 0 || v < lo || v > hi)
    return false;
  out = v;
  return true;
}

}  // namespace

// Exit status is 0 after writing or after --help, 2 for any usage error, and 1 when WriteRunDir
// fails.
int main(int argc, char** argv)
{
  vlq::mod::RunDirOptions opt;
  std::string dir;
  bool rows_given = false, cols_given = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument by advancing i, so the loop does not see it again. A flag given as
    // the last argument exits at once with status 2.
    auto value = [&](const char* what) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "vlq_make_rundir: %s needs a value\n%s", what, kUsage);
        std::exit(2);
      }
      return argv[++i];
    };
    long long v = 0;
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--rows" || a == "--cols" || a == "--links" || a == "--seed") {
      const char* s = value(a.c_str());
      // The seed's range is exactly that of uint32_t. The other counts stop at 100,000,000, so the
      // int casts below cannot overflow; their minimum of 1 rejects "0".
      const long long hi = a == "--seed" ? 4294967295LL : 100'000'000LL;
      if (!ParseInt(s, a == "--seed" ? 0 : 1, hi, v)) {
        std::fprintf(stderr, "vlq_make_rundir: bad value for %s: \"%s\"\n", a.c_str(), s);
        return 2;
      }
      if (a == "--rows") {
        opt.rows = static_cast<int>(v);
        rows_given = true;
      } else if (a == "--cols") {
        opt.cols = static_cast<int>(v);
        cols_given = true;
      } else if (a == "--links") {
        opt.links = v;
      } else {
        opt.seed = static_cast<uint32_t>(v);
      }
    } else if (a == "--bindir") {
      opt.bindir = value("--bindir");
    } else if (a == "--ns-host") {
      opt.ns_host = value("--ns-host");
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "vlq_make_rundir: unknown option \"%s\"\n%s", a.c_str(), kUsage);
      return 2;
    } else if (dir.empty()) {
      dir = a;
    } else {
      std::fprintf(stderr, "vlq_make_rundir: more than one directory given\n%s", kUsage);
      return 2;
    }
  }
  if (dir.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // Checked after the loop so that the order of the flags does not matter. The separate flags are
  // needed because opt.rows and opt.cols may already hold defaults.
  if (opt.links > 0 && (rows_given || cols_given)) {
    std::fprintf(stderr, "vlq_make_rundir: --links excludes --rows and --cols\n");
    return 2;
  }

  std::error_code ec;
  // If the link cannot be read, self_dir keeps whatever default RunDirOptions gives it.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec)
    opt.self_dir = self.parent_path().string();
  // Resolved against the current directory so the absolute paths written into the batch files stay
  // valid from any working directory.
  if (!opt.bindir.empty())
    opt.bindir = std::filesystem::absolute(opt.bindir, ec).string();

  std::string error;
  std::vector<std::string> warnings;
  const bool ok = vlq::mod::WriteRunDir(dir, opt, error, &warnings);
  // Warnings are printed even when the write fails, before its error.
  for (const std::string& w : warnings)
    std::fprintf(stderr, "vlq_make_rundir: warning: %s\n", w.c_str());
  if (!ok) {
    std::fprintf(stderr, "vlq_make_rundir: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
