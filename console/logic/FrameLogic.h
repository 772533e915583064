// The main frame's decisions without its widgets: the hour steps of the
// chart window, the three prediction layouts and the two unoffered splitter
// toggles, the Plots toggle, the commands that change only state (Pause,
// Rewind, Show RT Data), and the bring-up steps' seam.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "BringUpState.h"

class IBringUpActions;
struct ViewSet;

// ---- chart window -----------------------------------------------------------

// Advance Clock: both ends + 60 while the end is below 1440; Bring Back
// Clock: both - 60 while the start is at least 60. False when nothing moved.
bool AdvanceChartWindow(int& start, int& end);
bool BringBackChartWindow(int& start, int& end);

// ---- splitter layouts -------------------------------------------------------

struct PaneSizes
{
  int first = 0;   // ideal size of row or column 0
  int second = 0;  // ideal size of row or column 1 (0: it takes the rest)
  friend bool operator==(const PaneSizes&, const PaneSizes&) = default;
};
// The prediction views' rows for a layout (0: only prediction view 0, 1:
// only prediction view 1, 2: a third and the rest) in a client area of
// height h, and the layout that comes next.
PaneSizes PredictionLayoutSizes(int layout, int h);
int NextPredictionLayout(int layout);
// The unoffered toggles: the clock view's row and the control panel's
// column, as the flag stands before it is flipped.
PaneSizes OutputViewSizes(bool optionSet, int h);
PaneSizes ComponentViewSizes(bool optionSet, int w);

// ---- Plots ------------------------------------------------------------------

enum class PlotsStep { Create, Show, Hide };
// What Plots does with the information sheet, and the hidden flag after it.
PlotsStep PlotsAction(bool sheetHasWindow, bool& sheetHidden);

// ---- the frame's state commands ------------------------------------------------

// What the window draws again after ApplyFrameCommand.
struct FrameRepaint
{
  bool networkViews = false;    // the three network views
  bool estimationView = false;  // the estimation view alone
  bool clockView = false;
  friend bool operator==(const FrameRepaint&, const FrameRepaint&) = default;
};
// Runs the frame's commands that change only state: Advance and Bring Back
// Clock By One Hour move the chart window (g_ChartWindowStart and
// g_ChartWindowEnd), Pause simulation asks the bring-up for kStatePaused,
// Rewind simulation sets the prediction views' minutes and both clock
// records to 0, Show RT Data shows the project's start minute in the
// estimation view. Says what is drawn again; empty for any other command.
std::optional<FrameRepaint> ApplyFrameCommand(int id, IBringUpActions& bringUp, const ViewSet& views,
                                              int startMinute);

// ---- bring-up ---------------------------------------------------------------

// The bring-up steps behind the frame's commands, and the one place that
// keeps the bring-up state (BringUpState.h): the steps, Pause simulation
// and the frame's end move it; the frame and its command rules ask State().
// Each step reports through done, exactly once, on the window thread, that
// it has ended: at once for a step that finishes on the spot, or later,
// from the window thread's event loop, for a step that runs elsewhere (one
// that waits for other processes). The frame counts as busy from the call
// until done: every bring-up command is disabled meanwhile
// (AppState::bringUpBusy). The frame has already checked the command's
// enable rule. The console's system control (naming service and modules
// through their batch files, the ORB and the controller, close-down)
// replaces StateOnlyBringUp with its own implementation.
using BringUpDone = std::function<void()>;

class IBringUpActions
{
public:
  virtual ~IBringUpActions() = default;
  // The state the steps have reached.
  virtual BringUpState State() const = 0;
  // The File menu's steps: "1: Check System Settings", "2: Activate Naming
  // Service", "3: Activate Modules on Client Machine(s)", "4: Activate
  // Modules on Server Machine", "5: Setup CORBA and Start VORLANTIS-Q",
  // "Close VORLANTIS-Q Components".
  virtual void CheckSystemSettings(BringUpDone done) = 0;
  virtual void ActivateNamingService(BringUpDone done) = 0;
  virtual void ActivateClientModules(BringUpDone done) = 0;
  virtual void ActivateServerModules(BringUpDone done) = 0;
  virtual void SetupCorbaAndStart(BringUpDone done) = 0;
  virtual void CloseComponents(BringUpDone done) = 0;
  // The three parts of Setup CORBA and Start, and the unoffered run command.
  virtual void ActivateCorbaServer(BringUpDone done) = 0;
  virtual void EstablishCorbaConnection(BringUpDone done) = 0;
  virtual void StartSystem(BringUpDone done) = 0;
  virtual void RunSystem(BringUpDone done) = 0;
  // The unoffered Pause simulation: kStatePaused, at once.
  virtual void PauseSimulation() = 0;
  // The frame is going away (synchronous, also while a step runs: it waits
  // for that step): stop the servant, kill the module processes;
  // kStateClosed.
  virtual void OnFrameDestroy() = 0;
};

// Moves the state as each step would and does nothing else.
class StateOnlyBringUp : public IBringUpActions
{
public:
  explicit StateOnlyBringUp(BringUpState state = kStateNothing) : m_state(state) {}
  BringUpState State() const override { return m_state; }
  void CheckSystemSettings(BringUpDone done) override { Move(kStateSettingsChecked, done); }
  void ActivateNamingService(BringUpDone done) override { Move(kStateNamingService, done); }
  void ActivateClientModules(BringUpDone done) override { Move(kStateClientModules, done); }
  void ActivateServerModules(BringUpDone done) override { Move(kStateServerModules, done); }
  void SetupCorbaAndStart(BringUpDone done) override { Move(kStateStarted, done); }
  void CloseComponents(BringUpDone done) override { Move(kStateClosed, done); }
  void ActivateCorbaServer(BringUpDone done) override { done(); }
  void EstablishCorbaConnection(BringUpDone done) override { Move(kStateServerModules, done); }
  void StartSystem(BringUpDone done) override { done(); }
  void RunSystem(BringUpDone done) override { Move(kStateStarted, done); }
  void PauseSimulation() override { m_state = kStatePaused; }
  void OnFrameDestroy() override { m_state = kStateClosed; }

private:
  void Move(BringUpState state, const BringUpDone& done)
  {
    m_state = state;
    done();
  }
  BringUpState m_state;
};
