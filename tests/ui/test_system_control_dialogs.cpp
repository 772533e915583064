// The configuration dialogs and the controller test panel, driven through
// their widgets offscreen.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "CDlgCyclesInput.h"
#include "CDlgDistribution.h"
#include "CDlgSystemSoftwareSetting.h"
#include "CGUIDlg.h"
#include "CProject.h"
#include "FakeControllerTarget.h"
#include "ProjectFixtures.h"
#include "UiTestApp.h"

namespace {

// A sink that keeps each message in order instead of showing a box, so tests can compare the exact
// texts.
struct RecordingMessages : IMessageSink
{
  std::vector<std::string> shown;
  void ShowMessage(const std::string& text) override { shown.push_back(text); }
};

// A click near the button's left edge: on the indicator of a radio button
// or check box (whose text may end well before the widget does).
void Click(QAbstractButton* b)
{
  // ASSERT_NE in a void helper returns only from the helper. A null button marks the test failed,
  // but the calling test body continues.
  ASSERT_NE(b, nullptr);
  QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(6, b->height() / 2));
}

// Returns null when the dialog has no button box, or when the box lacks that button.
QAbstractButton* StandardButton(QDialog& dlg, QDialogButtonBox::StandardButton which)
{
  auto* box = dlg.findChild<QDialogButtonBox*>();
  return box ? box->button(which) : nullptr;
}

// Returns the first descendant button whose text equals the caption exactly, or null when none
// matches.
QAbstractButton* ButtonByText(QWidget& w, const QString& text)
{
  for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
    if (b->text() == text)
      return b;
  return nullptr;
}

// Waits until the window is exposed, so the clicks land on drawn widgets. Tests that reopen a
// dialog after Cancel or reject come through here again.
void Open(QDialog& dlg)
{
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
}

// ------------------------------------------------------------ Distribution Scheme

QComboBox* Machine(QDialog& dlg, const char* key)
{
  // Each row's combo box is named `machine_` plus the row key.
  return dlg.findChild<QComboBox*>(QString("machine_") + key);
}

TEST(DistributionDialog, OpensFromTheFileAndSwitchesModes)
{
  fixtures::RunDir run;
  // nowsim=0 shows as Server and nearvet=3 as Client 3. A key absent from the file, such as odp,
  // leaves its box at index -1.
  WriteAll("distribution.ini", "[VORLANTISQ]\nnowsim=0\nnearvet=3\n");
  RecordingMessages messages;
  CDlgDistribution dlg("distribution.ini", &messages);
  Open(dlg);
  auto* single = qobject_cast<QRadioButton*>(ButtonByText(dlg, "Non-Distributed (Single-Machine) Mode"));
  auto* distributed = qobject_cast<QRadioButton*>(ButtonByText(dlg, "Distributed Mode"));
  // ASSERT stops the test if either radio button is missing, before the pointers are used.
  ASSERT_TRUE(single && distributed);
  EXPECT_TRUE(distributed->isChecked());
  EXPECT_FALSE(single->isChecked());
  EXPECT_EQ(Machine(dlg, "nearvet")->currentText(), "Client 3");
  EXPECT_EQ(Machine(dlg, "nowsim")->currentText(), "Server");
  EXPECT_EQ(Machine(dlg, "odp")->currentIndex(), -1);
  EXPECT_TRUE(Machine(dlg, "odp")->isEnabled());
  EXPECT_EQ(Machine(dlg, "tallyhouse")->accessibleName(), "Tallyhouse");
  // Nine entries: index 0 is Server and indexes 1 to 8 are Client 1 to Client 8, matching
  // nearvet=3 showing Client 3.
  ASSERT_EQ(Machine(dlg, "farvet")->count(), 9);
  EXPECT_EQ(Machine(dlg, "farvet")->itemText(8), "Client 8");

  // Single-machine mode sets every row of the table to Server and disables it.
  Click(single);
  EXPECT_TRUE(single->isChecked());
  EXPECT_FALSE(distributed->isChecked());
  for (const DistributionRowInfo& row : DistributionRowTable()) {
    EXPECT_EQ(Machine(dlg, row.key)->currentText(), "Server") << row.key;
    EXPECT_FALSE(Machine(dlg, row.key)->isEnabled()) << row.key;
  }

  Click(distributed);
  // Switching back loads DistributedPreset instead of restoring the file's values; the written
  // file below shows nearvet=1, not 3.
  EXPECT_EQ(dlg.Choice(), DistributedPreset());
  EXPECT_TRUE(Machine(dlg, "nowsim")->isEnabled());

  // Cancel writes nothing; OK writes every key.
  Click(StandardButton(dlg, QDialogButtonBox::Cancel));
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  EXPECT_EQ(ReadAll("distribution.ini"), "[VORLANTISQ]\nnowsim=0\nnearvet=3\n");
  Open(dlg);
  // OK writes every key of the preset, in table order.
  Click(StandardButton(dlg, QDialogButtonBox::Ok));
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(ReadAll("distribution.ini"), "[VORLANTISQ]\nnowsim=0\nnearvet=1\nforesim=0\nforesim1=0\node=0\n"
                                         "odp=0\nfarvet=1\nmanagement=1\ntallyhouse=1\n");
  EXPECT_TRUE(messages.shown.empty());
}

TEST(DistributionDialog, UnwritableFileIsReportedAndTheDialogStaysOpen)
{
  fixtures::RunDir run;
  RecordingMessages messages;
  CDlgDistribution dlg("missing/distribution.ini", &messages);
  Open(dlg);
  Click(StandardButton(dlg, QDialogButtonBox::Ok));
  // The message names the full path under the run directory and the system's error text.
  EXPECT_EQ(messages.shown, std::vector<std::string>{"Cannot write " + run.path() +
                                                     "/missing/distribution.ini: No such file or directory"});
  EXPECT_TRUE(dlg.isVisible());
}

TEST(DistributionDialog, RunGivesTheNewMachineSum)
{
  fixtures::RunDir run;
  WriteAll("distribution.ini", "[VORLANTISQ]\nnowsim=0\n");
  // The lambda finds the visible CDlgDistribution among the top-level widgets once Run has shown
  // it, switches to distributed mode and presses OK.
  QTimer::singleShot(0, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* dlg = qobject_cast<CDlgDistribution*>(w); dlg && dlg->isVisible()) {
        Click(ButtonByText(*dlg, "Distributed Mode"));
        Click(StandardButton(*dlg, QDialogButtonBox::Ok));
      }
  });
  // Seeded with 123, so the check below shows that Run overwrote it.
  int sum = 123;
  EXPECT_TRUE(CDlgDistribution::Run(nullptr, "distribution.ini", &sum));
  // Run returns true for OK and stores 4 for the distributed preset.
  EXPECT_EQ(sum, 4);
}

// ------------------------------------------------------------ System Settings

TEST(SystemSettingsDialog, ShowsTheValuesAndSetsTheRunMode)
{
  const SystemSettingsValues values{"vorlant-host", "10.0.0.5", "10.0.0.5:10013", "/srv/run"};
  RecordingMessages messages;
  // Mode 1 is stored before opening, yet the dialog opens with Sequential checked and OK stores 0.
  g_Project.m_nRunMode = 1;
  {
    CDlgSystemSoftwareSetting dlg(g_Project, values, &messages);
    Open(dlg);
    EXPECT_EQ(dlg.findChild<QLineEdit*>("machineName")->text(), "vorlant-host");
    EXPECT_EQ(dlg.findChild<QLineEdit*>("machineIP")->text(), "10.0.0.5");
    auto* host = dlg.findChild<QLineEdit*>("nameServiceHost");
    EXPECT_EQ(host->text(), "10.0.0.5:10013");
    EXPECT_TRUE(host->isReadOnly());
    EXPECT_EQ(host->accessibleName(), "QELM_NAME_SERVICE_HOST");
    EXPECT_EQ(dlg.findChild<QLineEdit*>("runDir")->text(), "/srv/run");
    EXPECT_TRUE(dlg.findChild<QLineEdit*>("runDir")->isReadOnly());

    // With a sink given, the hint goes to the sink instead of a box.
    Click(ButtonByText(dlg, "Want to modify variables?"));
    EXPECT_EQ(messages.shown, std::vector<std::string>{kModifyVariablesHint});

    // Sequential whatever was chosen before.
    EXPECT_TRUE(qobject_cast<QRadioButton*>(ButtonByText(dlg, "Sequential Mode"))->isChecked());
    Click(StandardButton(dlg, QDialogButtonBox::Ok));
    EXPECT_EQ(g_Project.m_nRunMode, 0);
  }
  {
    CDlgSystemSoftwareSetting dlg(g_Project, values, &messages);
    Open(dlg);
    auto* realTime = qobject_cast<QRadioButton*>(ButtonByText(dlg, "Real Time Mode"));
    Click(realTime);
    EXPECT_FALSE(qobject_cast<QRadioButton*>(ButtonByText(dlg, "Sequential Mode"))->isChecked());
    // reject() leaves the stored mode at 0. Reopening the same dialog keeps Real Time checked, so
    // OK then stores 1.
    dlg.reject();
    EXPECT_EQ(g_Project.m_nRunMode, 0);
    Open(dlg);
    Click(StandardButton(dlg, QDialogButtonBox::Ok));
    EXPECT_EQ(g_Project.m_nRunMode, 1);
  }
  // A long value is cut to the field's 50 characters.
  const SystemSettingsValues longValues{"h", "", "", std::string(80, 'r')};
  // An 80-character run directory shows as its first 50 characters.
  CDlgSystemSoftwareSetting dlg(g_Project, longValues, &messages);
  EXPECT_EQ(dlg.findChild<QLineEdit*>("runDir")->text().size(), 50);
}

// ------------------------------------------------------------ Cycles

QComboBox* Cycle(QDialog& dlg, CyclesField f)
{
  // Each combo box is named `cycle_` plus the field's integer value.
  return dlg.findChild<QComboBox*>(QString("cycle_%1").arg(f));
}

TEST(CyclesDialog, ChecksGovernAndCommit)
{
  fixtures::RunDir run;
  // Stored entries of 1000 + i let the test tell an untouched entry apart from one the dialog
  // wrote.
  for (int i = 0; i < kCycleEntries; ++i)
    g_Project.m_Cycle[i] = 1000 + i;
  RecordingMessages messages;
  CDlgCyclesInput dlg(g_Project, &messages);
  Open(dlg);
  // The boxes open with their own entries, not the stored 1000 + i values; the horizon shows 45.
  EXPECT_EQ(Cycle(dlg, kFieldOdpHorizon)->currentText(), "45");
  EXPECT_EQ(Cycle(dlg, kFieldOdpHorizon)->accessibleName(), "Prediction Horizon");
  EXPECT_EQ(Cycle(dlg, kFieldNearvetCycle)->itemText(19), "10.0");

  // "ODEst & Pred" governs the four OD lists.
  Click(dlg.findChild<QCheckBox*>("runOD"));
  // Unchecking runOD disables only the four OD lists. The second click enables them again.
  for (CyclesField f : {kFieldOdeCycle, kFieldOdCorrection, kFieldOdpCycle, kFieldOdpHorizon})
    EXPECT_FALSE(Cycle(dlg, f)->isEnabled()) << f;
  EXPECT_TRUE(Cycle(dlg, kFieldFarvetCycle)->isEnabled());
  Click(dlg.findChild<QCheckBox*>("runOD"));
  EXPECT_TRUE(Cycle(dlg, kFieldOdeCycle)->isEnabled());

  // A failed check: the message, the dialog open, nothing stored.
  Cycle(dlg, kFieldOdeCycle)->setCurrentText("20");
  // An estimation cycle of 20 fails the check against horizon 45, since 3 × 20 = 60.
  Click(StandardButton(dlg, QDialogButtonBox::Ok));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(
      messages.shown[0],
      "The OD prediction horizon should be 3 times of OD estimation cycle in the current implementation.");
  EXPECT_TRUE(dlg.isVisible());
  // The entry keeps its seeded 1000 + index, and scheduler.dat is not created.
  EXPECT_EQ(g_Project.m_Cycle[kCycleOdeStateLength], 1000 + kCycleOdeStateLength);
  EXPECT_FALSE(std::filesystem::exists("scheduler.dat"));

  // Reset brings the initial entries back and keeps the boxes.
  Click(dlg.findChild<QCheckBox*>("runForesim1"));
  // After Reset, the estimation cycle is back at 15 and runForesim1 is unchecked.
  Click(ButtonByText(dlg, "Reset"));
  EXPECT_EQ(Cycle(dlg, kFieldOdeCycle)->currentText(), "15");
  EXPECT_FALSE(dlg.findChild<QCheckBox*>("runForesim1")->isChecked());

  Click(StandardButton(dlg, QDialogButtonBox::Ok));
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  // OK stores 900 in the state-length entry from the reset values.
  EXPECT_EQ(g_Project.m_Cycle[kCycleOdeStateLength], 900);
  EXPECT_EQ(g_Project.m_nRunForesim1, 0);
  EXPECT_TRUE(std::filesystem::exists("scheduler.dat"));
  // Only the first 12 characters are compared: six one-digit lines, each digit followed by a
  // newline.
  EXPECT_EQ(ReadAll("modules.dat").substr(0, 12), "1\n1\n0\n1\n1\n1\n");
}

TEST(CyclesDialog, AFileThatCannotBeWrittenIsNamedAndTheValuesStayForAnotherOK)
{
  fixtures::RunDir run;
  // A directory where scheduler.dat should be.
  ASSERT_TRUE(std::filesystem::create_directory("scheduler.dat"));
  RecordingMessages messages;
  CDlgCyclesInput dlg(g_Project, &messages);
  Open(dlg);
  Cycle(dlg, kFieldNowsimCycle)->setCurrentText("1");
  Click(dlg.findChild<QCheckBox*>("runFarvet"));
  // The refused OK still writes modules.dat, as the check below reads it, while scheduler.dat
  // stays a directory.
  Click(StandardButton(dlg, QDialogButtonBox::Ok));
  EXPECT_EQ(messages.shown,
            std::vector<std::string>{"Cannot write " + run.path() + "/scheduler.dat: Is a directory"});
  EXPECT_TRUE(dlg.isVisible());
  // The edited values stay in the widgets for the next OK.
  EXPECT_EQ(Cycle(dlg, kFieldNowsimCycle)->currentText(), "1");
  EXPECT_FALSE(dlg.findChild<QCheckBox*>("runFarvet")->isChecked());
  EXPECT_TRUE(std::filesystem::is_directory("scheduler.dat"));
  EXPECT_EQ(ReadAll("modules.dat").substr(0, 12), "1\n1\n1\n1\n0\n1\n");

  // Once the way is clear, OK again writes the values shown.
  std::filesystem::remove("scheduler.dat");
  messages.shown.clear();
  Click(StandardButton(dlg, QDialogButtonBox::Ok));
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  // Once the directory is removed, the same dialog accepts, and scheduler.dat now exists with the
  // values shown.
  EXPECT_EQ(ReadAll("scheduler.dat").substr(0, 5), "60 0\n");
}

TEST(CyclesDialog, CancelKeepsTheStoredSettings)
{
  fixtures::RunDir run;
  for (int i = 0; i < kCycleEntries; ++i)
    g_Project.m_Cycle[i] = 1000 + i;
  CDlgCyclesInput dlg(g_Project);
  Open(dlg);
  Cycle(dlg, kFieldNowsimCycle)->setCurrentText("1");
  Click(StandardButton(dlg, QDialogButtonBox::Cancel));
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  // Cancel leaves the seeded 1000 in the stored entry.
  EXPECT_EQ(g_Project.m_Cycle[kCycleNowsimPeriod], 1000);
}

// ------------------------------------------------------------ Controller test panel

TEST(ControllerTestDialog, ButtonsLogAndTheLastCloses)
{
  fixtures::RunDir run;
  // The single line of gui_cmd.dat splits on whitespace into the two ORB arguments counted below.
  WriteAll("gui_cmd.dat", "-ORBInitRef NameService=corbaloc::127.0.0.1:2809/NameService\n");
  FakeControllerTarget target;
  // With Initialize returning 5, the panel logs the failure line and then the fake's lastError
  // text.
  target.codes["Initialize"] = 5;
  target.lastError = "VORLANTIS-Q is not initialized.";
  CGUIDlg dlg(target);
  Open(dlg);
  QListWidget* log = dlg.Log();
  // Each of test_0 to test_2 appends lines to the log, and the log's current row follows the last
  // line.
  Click(dlg.findChild<QPushButton*>("test_0"));
  Click(dlg.findChild<QPushButton*>("test_1"));
  Click(dlg.findChild<QPushButton*>("test_2"));
  QStringList lines;
  for (int i = 0; i < log->count(); ++i)
    lines << log->item(i)->text();
  EXPECT_EQ(lines, (QStringList{"Initiaslizing ORB", "Activating the GUI CORBA server...",
                                "CORBA server active", "Connected to VORLANTIS-Q",
                                "Failed to initialize. Reason:", "VORLANTIS-Q is not initialized."}));
  EXPECT_EQ(log->currentRow(), log->count() - 1);
  EXPECT_EQ(target.orbArgs.size(), 2u);

  // The button with index kTestStopServerAndClose calls StopServerIfRunning last and hides the
  // panel.
  Click(dlg.findChild<QPushButton*>(QString("test_%1").arg(kTestStopServerAndClose)));
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(target.calls.back(), "StopServerIfRunning");
}

}  // namespace
