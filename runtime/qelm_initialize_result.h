// The results of Management::Initialize that say why it failed, agreed
// between Management and the console: a computing module that is to run but
// was not available (not found in the naming service within Management's
// bound, or it refused its own Initialize) makes Initialize return
// kInitializeModulesMissing plus one bit per such module, bit i for module i
// of kInitializeModules (Management's task ids). Every other non-zero result
// is a failure the console cannot explain.
//
//   return kInitializeModulesMissing | InitializeModuleBit(0);   // NOWSIM
//   std::string why = InitializeFailureText(result);  // "Module NOWSIM is not running or ..."
#pragma once

#include <iterator>
#include <string>

// Management's task ids, in order.
inline constexpr const char* kInitializeModules[] = {"NOWSIM", "FORESIM", "FORESIM1", "ODE",
                                                     "ODP",    "NEARVET", "FARVET"};
inline constexpr int kInitializeModuleCount = static_cast<int>(std::size(kInitializeModules));
inline constexpr long kInitializeModulesMissing = 1024;

inline constexpr long InitializeModuleBit(int id)
{
  return 1L << id;
}

// The operator's reason for a result that names modules ("Module NOWSIM is
// not running or did not initialize.", "Modules NOWSIM and FARVET are ...",
// "Modules NOWSIM, ODE and FARVET are ..."), or "" for any other result.
inline std::string InitializeFailureText(long result)
{
  const long bits = result - kInitializeModulesMissing;
  if (bits <= 0 || bits >= InitializeModuleBit(kInitializeModuleCount))
    return "";
  std::string names;
  int count = 0;
  for (int id = kInitializeModuleCount - 1; id >= 0; --id)
    if (bits & InitializeModuleBit(id)) {
      // Built from the last: "FARVET", "ODE and FARVET", "NOWSIM, ODE and FARVET".
      names = count == 0   ? kInitializeModules[id]
              : count == 1 ? std::string(kInitializeModules[id]) + " and " + names
                           : std::string(kInitializeModules[id]) + ", " + names;
      ++count;
    }
  return count == 1 ? "Module " + names + " is not running or did not initialize."
                    : "Modules " + names + " are not running or did not initialize.";
}
