// The cycle settings Management takes from its working directory: from
// scheduler.dat the NOWSIM period, the length of one cycle in simulated
// seconds, and the ODP horizon handed to ODP; from modules.dat which
// modules run.
#pragma once

#include "CycleFiles.h"

#include <string>

struct ManagementSchedule
{
  int cycle_seconds = 60;
  int odp_horizon_seconds = 1800;
  bool from_file = false;
  // Which modules run. Without modules.dat every module runs that happens
  // to be bound when Initialize looks for it; with the file Initialize waits
  // for the modules it names and fails without them.
  ModulesRun modules_run{true, true, true, true, true, true};
  bool modules_from_file = false;
};

// Reads scheduler.dat; on a missing or malformed file the defaults stay and
// `problem` says why.
ManagementSchedule ReadManagementSchedule(const char* file_name, std::string& problem);

// Reads modules.dat into the schedule; on a missing or malformed file every
// module stays optional and `problem` says why.
void ReadManagementModules(const char* file_name, ManagementSchedule& schedule, std::string& problem);
