// The commands of the main window: their texts, menus and toolbar order, and
// the one enable and check rule over every bring-up state.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "Commands.h"

namespace {

AppState State(bool project, bool data, BringUpState state, int machineSum = 0)
{
  AppState a;
  a.projectLoaded = project;
  a.dataLoaded = data;
  a.systemState = state;
  a.machineSum = machineSum;
  return a;
}

ActiveViewState AView()
{
  ActiveViewState v;
  v.present = true;
  return v;
}

// Which of the bring-up and Input commands are enabled, by state, with the
// data ready: a string of 0/1 over the commands below, in their order.
TEST(CommandRule, BringUpOverEveryState)
{
  // The order of ids is the column order of each row's string below: index 0 is Check System
  // Settings, 6 to 9 are the four Input commands, 10 to 13 are Activate CORBA Server, Establish
  // CORBA Connection, Start System and Run System, and 14 and 15 are the two exports.
  const int ids[] = {kCmdCheckSystemSettings,   kCmdActivateNamingService,
                     kCmdActivateClientModules, kCmdActivateServerModules,
                     kCmdSetupCorbaAndStart,    kCmdCloseComponents,
                     kCmdInputCycles,           kCmdInputVMS,
                     kCmdInputWorkzone,         kCmdInputIncident,
                     kCmdActivateCorbaServer,   kCmdEstablishCorbaConnection,
                     kCmdStartSystem,           kCmdRunSystem,
                     kCmdExportLinkPerformance, kCmdExportODDemand};
  struct Row
  {
    BringUpState state;
    // Only 0 counts as no client machines. In kStateNamingService, any other sum, negative
    // included, offers step 3 instead of step 4. In kStateClientModules, a sum of 0 offers neither
    // step, while any other sum offers step 4.
    int machineSum;  // m_nMachineSum
    const char* enabled;
  };
  const Row rows[] = {
      // state                   sum  CS NS CM SM SU CC Cy VM WZ In AC EC St Ru EL EO
      {kStateNothing, 0, "1000001000100100"},        {kStateSettingsChecked, 0, "0100001000000100"},
      {kStateNamingService, 0, "0001010000010100"},   // the sum is 0: step 4 follows step 2
      {kStateNamingService, 4, "0010010000010100"},   // client machines: the reminder first
      {kStateNamingService, -9, "0010010000010100"},  // no distribution.ini: the reminder too
      {kStateNamingService, 1, "0010010000010100"},   // any sum but 0
      {kStateClientModules, 0, "0000010000000111"},  {kStateClientModules, 4, "0001010000000111"},
      {kStateClientModules, -9, "0001010000000111"}, {kStateServerModules, 0, "0000110000001100"},
      {kStateServerModules, 4, "0000110000001100"},  {kStateStarted, 0, "0000010111000000"},
      {kStateClosed, 0, "0000000000000100"},         {kStatePaused, 0, "0000000000000100"},
  };
  // Each row's string comes from asking CommandRule for every id in order, with the project and
  // data loaded and an active view present. Then a state such as kStateNothing gives
  // "1000001000100100": Check System Settings, Cycles, Activate CORBA Server and Run System
  // enabled.
  for (const Row& r : rows) {
    std::string got;
    for (int id : ids)
      got += CommandRule(id, State(true, true, r.state, r.machineSum), AView()).enabled ? '1' : '0';
    EXPECT_EQ(got, r.enabled) << "state " << static_cast<int>(r.state) << " machine sum " << r.machineSum;
  }

  // While a step runs, every bring-up command waits, in every state; the
  // other commands keep their rule.
  for (const Row& r : rows) {
    // This is the same state as the row's, with only the busy flag added, so every difference from
    // the row comes from that flag alone.
    AppState busy = State(true, true, r.state, r.machineSum);
    busy.bringUpBusy = true;
    std::string got;
    for (int id : ids)
      got += CommandRule(id, busy, AView()).enabled ? '1' : '0';
    std::string want = r.enabled;
    // These are the indices of the six File bring-up steps and the four CORBA and system steps.
    // Example: kStateStarted's "0000010111000000" becomes "0000000111000000"; Close Components
    // goes off, while VMS, Workzone and Incident keep their rule.
    for (std::size_t k : {0, 1, 2, 3, 4, 5, 10, 11, 12, 13})
      want[k] = '0';
    EXPECT_EQ(got, want) << "busy in state " << static_cast<int>(r.state);
  }
}

TEST(CommandRule, DataReadyNeedsBothFlags)
{
  // The first two fields are the flags given; the rest are the expected enabled states of Load
  // Data, Check System Settings, the commands that need both flags, and Cycles.
  struct Case
  {
    bool project, data;
    bool loadData, check, ready, cycles;
  };
  // Traced through the rows, the pattern is this. Load Data is on only when no project is loaded.
  // Check System Settings and Cycles follow the project flag alone. The ready commands need both
  // flags.
  const Case cases[] = {
      {false, false, true, false, false, false},
      {true, false, false, true, false, true},
      {false, true, true, false, false, false},
      {true, true, false, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "project " << c.project << " data " << c.data);
    const AppState a = State(c.project, c.data, kStateNothing);
    EXPECT_EQ(CommandRule(kCmdLoadData, a, AView()).enabled, c.loadData);
    EXPECT_EQ(CommandRule(kCmdCheckSystemSettings, a, AView()).enabled, c.check);
    // Naming Service and Close Components are asked in the states where those steps are otherwise
    // offered, so that only the two flags decide the result.
    EXPECT_EQ(CommandRule(kCmdActivateNamingService, State(c.project, c.data, kStateSettingsChecked), AView())
                  .enabled,
              c.ready);
    EXPECT_EQ(
        CommandRule(kCmdCloseComponents, State(c.project, c.data, kStateNamingService), AView()).enabled,
        c.ready);
    EXPECT_EQ(CommandRule(kCmdPlots, a, AView()).enabled, c.ready);
    EXPECT_EQ(CommandRule(kCmdPauseSimulation, a, AView()).enabled, c.ready);
    EXPECT_EQ(CommandRule(kCmdRewindSimulation, a, AView()).enabled, c.ready);
    EXPECT_EQ(CommandRule(kCmdActivateCorbaServer, a, AView()).enabled, c.ready);
    EXPECT_EQ(CommandRule(kCmdODDemandSelection, a, AView()).enabled, c.ready);
    EXPECT_EQ(CommandRule(kCmdInputCycles, a, AView()).enabled, c.cycles);
  }
}

TEST(CommandRule, AlwaysOfferedAndNeverOffered)
{
  // This is the least permissive state: no project, no data, and the components closed. Every
  // command in the list that follows must still be enabled here.
  const AppState nothing = State(false, false, kStateClosed);
  for (int id : {kCmdAdvanceClock,
                 kCmdBringBackClock,
                 kCmdDistributionScheme,
                 kCmdNetworkModification,
                 kCmdStrategySelection,
                 kCmdScenarioManagement,
                 kCmdAdjustPredictionLayout,
                 kCmdShowRTData,
                 kCmdLoadOutput,
                 kCmdExportToDatabase,
                 kCmdDatabaseCopy,
                 kCmdAppAbout,
                 kCmdAppExit,
                 kCmdPrintSetup,
                 kCmdZoomInStep,
                 kCmdZoomOut,
                 kCmdPreviousView,
                 kCmdResetView,
                 kCmdSameViewForPrediction,
                 kCmdShowCCTVs,
                 kCmdShowCCTV,
                 kCmdViewUEPaths})
    EXPECT_TRUE(CommandRule(id, nothing, AView()).enabled) << id;
  const AppState all = State(true, true, kStateStarted);
  // These stay disabled even in the fullest state. 12345 is an id with no command and gets the
  // same answer. The int{} casts give the braced list one element type, since it mixes enumerators
  // with a literal.
  for (int id : {int{kCmdSpecifyOrigin}, int{kCmdSpecifyDestination}, int{kCmdUEPaths}, 12345})
    EXPECT_FALSE(CommandRule(id, all, AView()).enabled) << id;
  // These need only a loaded project: they are off with nothing loaded and on with a project but
  // no data.
  for (int id : {kCmdCapability, kCmdUnnamed32907, kCmdAdvanceSettings, kCmdEditProjectSettings,
                 kCmdInputSystemData, kCmdInputScenarioData}) {
    EXPECT_FALSE(CommandRule(id, nothing, AView()).enabled) << id;
    EXPECT_TRUE(CommandRule(id, State(true, false, kStateClosed), AView()).enabled) << id;
  }
}

TEST(CommandRule, MarksOfToolsAndViewOptions)
{
  AppState a = State(true, true, kStateNothing);
  ActiveViewState v = AView();
  struct ToolCase
  {
    ToolMode tool;
    int checkedCommand;
  };
  // Each tool mode must check exactly its own radio command among the four, and leave the other
  // three unchecked.
  for (const ToolCase& t :
       {ToolCase{kToolZoomBox, kCmdZoomIn}, ToolCase{kToolPan, kCmdPan}, ToolCase{kToolSelect, kCmdSelector},
        ToolCase{kToolODPick, kCmdODDemandSelection}}) {
    a.toolMode = t.tool;
    for (int id : {kCmdZoomIn, kCmdPan, kCmdSelector, kCmdODDemandSelection}) {
      const CommandUi ui = CommandRule(id, a, v);
      EXPECT_EQ(ui.mark, CommandMark::Radio);
      EXPECT_EQ(ui.checked, id == t.checkedCommand)
          << "tool " << static_cast<int>(t.tool) << " command " << id;
    }
    // Node and Link are offered with the zoom box and the select tool only.
    EXPECT_EQ(CommandRule(kCmdNodeSelection, a, v).enabled, t.tool == kToolZoomBox || t.tool == kToolSelect);
    EXPECT_EQ(CommandRule(kCmdLinkSelection, a, v).enabled, t.tool == kToolZoomBox || t.tool == kToolSelect);
  }
  // Without loaded data, the OD pick tool no longer checks OD Demand Selection.
  a.dataLoaded = false;
  a.toolMode = kToolODPick;
  EXPECT_FALSE(CommandRule(kCmdODDemandSelection, a, v).checked);

  // The view's selectKind alone decides which one of Node, Link and CCTV is checked.
  for (SelectKind kind : {kSelectNode, kSelectLink, kSelectCamera}) {
    v.selectKind = kind;
    EXPECT_EQ(CommandRule(kCmdNodeSelection, a, v).checked, kind == kSelectNode);
    EXPECT_EQ(CommandRule(kCmdLinkSelection, a, v).checked, kind == kSelectLink);
    EXPECT_EQ(CommandRule(kCmdShowCCTV, a, v).checked, kind == kSelectCamera);
  }
  v.showDetectors = true;
  v.showCCTV = true;
  v.showZones = false;
  v.showUEPaths = true;
  EXPECT_TRUE(CommandRule(kCmdShowDetectors, a, v).checked);
  EXPECT_TRUE(CommandRule(kCmdShowCCTVs, a, v).checked);
  EXPECT_FALSE(CommandRule(kCmdODZone, a, v).checked);
  EXPECT_TRUE(CommandRule(kCmdUEPaths, a, v).checked);

  // View SO Paths is checked only while the path-mode tool is active, path mode is on and the kind
  // is SO.
  a.toolMode = kToolPathMode;
  a.pathModeOn = 1;
  a.pathModeKind = kPathModeSO;
  EXPECT_TRUE(CommandRule(kCmdViewSOPaths, a, v).checked);
  a.pathModeKind = kPathModeUE;
  EXPECT_FALSE(CommandRule(kCmdViewSOPaths, a, v).checked);
  // ApplyPathModeRule leaves the flags alone for the path-mode tool. For any other tool, shown
  // here with the select tool, it clears on to 0 and kind to kPathModeNone.
  int on = 1;
  PathModeKind kind = kPathModeSO;
  ApplyPathModeRule(kToolPathMode, on, kind);
  EXPECT_EQ(on, 1);
  ApplyPathModeRule(kToolSelect, on, kind);
  EXPECT_EQ(on, 0);
  EXPECT_EQ(kind, kPathModeNone);

  EXPECT_EQ(MarkOf(kCmdPan), CommandMark::Radio);
  EXPECT_EQ(MarkOf(kCmdShowCCTVs), CommandMark::Check);
  EXPECT_EQ(MarkOf(kCmdZoomOut), CommandMark::None);

  // With outputViewOption set, the Component View option is not checked. switchView false leaves
  // Switch View unchecked.
  a.outputViewOption = true;
  a.switchView = false;
  EXPECT_TRUE(CommandRule(kCmdOutputViewOption, a, v).checked);
  EXPECT_FALSE(CommandRule(kCmdComponentViewOption, a, v).checked);
  EXPECT_FALSE(CommandRule(kCmdSwitchView, a, v).checked);
  // Hiding the toolbar unchecks only its own command; the status bar keeps its default visible
  // flag.
  a.toolbarVisible = false;
  EXPECT_FALSE(CommandRule(kCmdViewToolbar, a, v).checked);
  EXPECT_TRUE(CommandRule(kCmdViewStatusBar, a, v).checked);
}

TEST(CommandRule, ViewCommandsNeedAnActiveView)
{
  const AppState a = State(true, true, kStateClientModules);
  // A default ActiveViewState has present false, which stands for no active view.
  const ActiveViewState none;
  for (int id :
       {kCmdZoomIn, kCmdZoomInStep, kCmdResetView, kCmdShowCCTVs, kCmdExportLinkPerformance, kCmdPrint})
    EXPECT_FALSE(CommandRule(id, a, none).enabled) << id;
  EXPECT_TRUE(CommandRule(kCmdExportLinkPerformance, a, AView()).enabled);
  // Setup CORBA and Start does not depend on the active view; it is enabled here without one.
  EXPECT_TRUE(CommandRule(kCmdSetupCorbaAndStart, State(true, true, kStateServerModules), none).enabled);
}

TEST(Commands, MenusHoldTheirTextsInOrder)
{
  std::map<std::string, std::vector<std::string>> menus;
  // Menus are keyed by title, and each separator is written as "-", so a separator's position is
  // checked along with the texts.
  for (const MenuDef& m : MainMenus())
    for (const MenuItemDef& item : m.items)
      menus[m.title].push_back(item.IsSeparator() ? "-" : item.text);
  EXPECT_EQ(menus["&File"],
            (std::vector<std::string>{
                "Load Data", "-", "1: Check System Settings", "2: Activate Naming Service",
                "3: Activate Modules on Client Machine(s)", "4: Activate Modules on Server Machine",
                "5: Setup CORBA and Start VORLANTIS-Q", "Close VORLANTIS-Q Components", "-", "&Print...",
                "P&rint Setup...", "-", "E&xit"}));
  EXPECT_EQ(menus["&View"],
            (std::vector<std::string>{"&Toolbar", "&Status Bar", "-", "Clock Window", "CCTVs"}));
  EXPECT_EQ(menus["&Info"],
            (std::vector<std::string>{"Node", "Link", "CCTV", "Detectors", "-",
                                      "Export Link Performance Data", "Export OD Demand Data"}));
  EXPECT_EQ(menus["&Input"],
            (std::vector<std::string>{"Distribution Scheme", "Cycles", "VMS", "Workzone", "Incident",
                                      "Network Modification", "Strategy Selection", "Scenario Management"}));
  EXPECT_EQ(menus["&Help"], (std::vector<std::string>{"&About VORLANTIS-Q..."}));
  // The second menu's fourth item is View's Clock Window, whose two children form its submenu.
  const MenuItemDef& clock = MainMenus()[1].items[3];
  ASSERT_EQ(clock.children.size(), 2u);
  EXPECT_EQ(clock.children[0].text, "Advance Clock By One Hour");
  EXPECT_EQ(clock.children[1].text, "Bring Back Clock By One Hour");
}

TEST(Commands, ToolbarOrderAndNames)
{
  std::vector<std::string> names;
  // ToolbarButtons returns 0 for a separator. Names are compared verbatim, stray spaces included,
  // so any edit to a tooltip text fails this test.
  for (int id : ToolbarButtons())
    names.push_back(id == 0 ? "-" : ToolbarButtonName(id));
  EXPECT_EQ(names, (std::vector<std::string>{
                       "Load data", "-", "Selector", "Zoom in on specified view ", "Zoom in one step size",
                       "Zoom out one step size ", " Get same view for prediction", "Previous view",
                       "Reset view", "Pan", "-", "Node selection", "Link selection", "-",
                       "OD demand selection ", "-", "Plots", "-", "Adjust layout of prediction view"}));
  // Prompts are compared as they stand, including the trailing spaces and the spelling "vew".
  EXPECT_EQ(FindCommand(kCmdLoadData).prompt, "Load Data ");
  EXPECT_EQ(FindCommand(kCmdSameViewForPrediction).prompt, "Get same vew for prediction ");
  EXPECT_EQ(FindCommand(kCmdAdjustPredictionLayout).prompt, "Adjust layout of prediction view");
  // An unknown id gives back a CommandText whose id is 0.
  EXPECT_EQ(FindCommand(99999).id, 0);
}

TEST(Commands, EveryIdOnceAndEveryOfferedCommandHasARule)
{
  std::set<int> ids;
  // insert's second member is false when the id was already in the set, which flags any command
  // listed twice.
  for (const CommandText& c : AllCommands())
    EXPECT_TRUE(ids.insert(c.id).second) << "twice: " << c.id;
  // The lambda is held in a std::function so it can call itself for submenus. Only leaf items that
  // are not separators must have a command, since a parent item only opens its children.
  std::function<void(const std::vector<MenuItemDef>&)> walk = [&](const std::vector<MenuItemDef>& items) {
    for (const MenuItemDef& item : items) {
      if (!item.children.empty()) {
        walk(item.children);
      } else if (!item.IsSeparator()) {
        EXPECT_TRUE(ids.count(item.id)) << item.text;
      }
    }
  };
  for (const MenuDef& m : MainMenus())
    walk(m.items);
  // A toolbar entry of 0 is a separator and needs no command.
  for (int id : ToolbarButtons())
    EXPECT_TRUE(id == 0 || ids.count(id)) << id;
}

}  // namespace
