/*
 * Reads Management's two settings files, each reporting failure through problem and leaving the
 * defaults untouched. scheduler.dat is read as fourteen whitespace-separated integers, and the
 * NOWSIM period and ODP horizon are taken from them. modules.dat is parsed by ReadModulesFileText
 * into the module flags.
 */
#include "ManagementSchedule.h"

#include "FileText.h"

#include <cstdio>

ManagementSchedule ReadManagementSchedule(const char* file_name, std::string& problem)
{
  ManagementSchedule s;
  problem.clear();
  std::FILE* f = std::fopen(file_name, "r");
  if (!f) {
    problem = std::string("cannot open ") + file_name;
    return s;
  }
  // Lines: NOWSIM period start; FORESIM roll stage start; ODE state start;
  // ODP period horizon start; FARVET period start; NEARVET period start.
  int v[14];
  int n = 0;
  for (; n < 14; ++n)
    if (std::fscanf(f, "%d", &v[n]) != 1)
      break;
  std::fclose(f);
  if (n < 14) {
    problem = std::string("malformed ") + file_name;
    return s;
  }
  // Index 0 is the first value of the first line, and index 8 is the second value of the fourth
  // line, the ODP horizon.
  const int period = v[0];
  const int horizon = v[8];
  if (period <= 0 || period > 86400) {
    problem = std::string("NOWSIM period out of range in ") + file_name;
    return s;
  }
  s.cycle_seconds = period;
  // A horizon outside 1 to 86400 keeps 1800 without setting problem.
  if (horizon > 0 && horizon <= 86400)
    s.odp_horizon_seconds = horizon;
  s.from_file = true;
  return s;
}

void ReadManagementModules(const char* file_name, ManagementSchedule& schedule, std::string& problem)
{
  problem.clear();
  std::string text;
  if (!ReadFileText(file_name, text)) {
    problem = std::string("cannot open ") + file_name;
    return;
  }
  if (!ReadModulesFileText(text, schedule.modules_run)) {
    problem = std::string("malformed ") + file_name;
    return;
  }
  schedule.modules_from_file = true;
}
