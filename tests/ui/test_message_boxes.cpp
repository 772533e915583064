// The console's message boxes offscreen: the icon and buttons of each kind,
// the box that comes up carrying them, and the kind each of the console's
// boxes takes (the bring-up's and the launcher's through the frame, the
// configuration dialogs', the operator dialogs' prompts).
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "CDlgCyclesInput.h"
#include "CDlgDistribution.h"
#include "CDlgSystemSoftwareSetting.h"
#include "ConsoleSystem.h"
#include "DialogWidgets.h"
#include "MessageBoxes.h"
#include "ProjectFixtures.h"
#include "SystemSettings.h"
#include "UiConsole.h"

namespace {

// What a box showed.
struct SeenBox
{
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
  std::string text;
  std::string title;
};

// Closes the next message box with `answer` (its default button when none)
// as soon as it shows, and records what it carried.
void AnswerNextBox(std::optional<SeenBox>* seen, QMessageBox::StandardButton answer = QMessageBox::NoButton)
{
  QTimer::singleShot(0, [seen, answer] {
    (void)QTest::qWaitFor([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
                          10000);
    // The qWaitFor just above keeps processing events for up to ten seconds until a QMessageBox is
    // the active modal widget. If none appears, the lambda returns without recording, `*seen`
    // stays empty and the caller's ASSERT_TRUE fails.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box)
      return;
    SeenBox s;
    s.icon = box->icon();
    s.buttons = box->standardButtons();
    // Turns the default QPushButton back into its StandardButton. When the box has no default push
    // button, `defaultButton` keeps the NoButton it was initialised with.
    if (QPushButton* d = box->defaultButton())
      s.defaultButton = box->standardButton(d);
    s.text = box->text().toStdString();
    s.title = box->windowTitle().toStdString();
    *seen = s;
    // With NoButton as the answer, the recorded default is clicked, e.g. Ok for a warning.
    // Otherwise the given button is clicked, e.g. No for a question. That click closes the box, so
    // the call that raised it can return the button.
    box->button(answer == QMessageBox::NoButton ? s.defaultButton : answer)->click();
  });
}

// Returns the Ok button of the first QDialogButtonBox found among the dialog's descendants. The
// dialogs passed here are expected to have one.
QAbstractButton* OkOf(QDialog& dlg)
{
  return dlg.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
}

// The expected button sets: a lone Ok for warning, information and error, and Yes plus No for a
// question.
const QMessageBox::StandardButtons kOk = QMessageBox::Ok;
const QMessageBox::StandardButtons kYesNo = QMessageBox::Yes | QMessageBox::No;

// Checks the LookOf mapping without showing any box, including that each kind's default button is
// one of its own buttons.
TEST(MessageBoxKinds, EachKindHasItsIconAndButtons)
{
  struct Case
  {
    MessageKind kind;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
  };
  const Case cases[] = {
      {MessageKind::kWarning, QMessageBox::Warning, kOk},
      {MessageKind::kInformation, QMessageBox::Information, kOk},
      {MessageKind::kError, QMessageBox::Critical, kOk},
      {MessageKind::kQuestion, QMessageBox::Question, kYesNo},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE tags any failure inside the loop with the kind's integer value, so a failing
    // row can be told apart from the others.
    SCOPED_TRACE(static_cast<int>(c.kind));
    const MessageBoxLook look = LookOf(c.kind);
    EXPECT_EQ(look.icon, c.icon);
    EXPECT_EQ(look.buttons, c.buttons);
    EXPECT_TRUE(look.buttons.testFlag(look.defaultButton));
  }
  // The bring-up's two kinds.
  EXPECT_EQ(MessageKindOf(IBringUpOutput::Box::kInformation), MessageKind::kInformation);
  EXPECT_EQ(MessageKindOf(IBringUpOutput::Box::kError), MessageKind::kError);
}

// Shows a real box for each kind and answers it with the row's button. The two Question rows check
// that both Yes and No come back as ShowMessageBox's return value.
TEST(MessageBoxKinds, AShownBoxCarriesItsIconButtonsTextAndTitle)
{
  struct Case
  {
    MessageKind kind;
    QMessageBox::StandardButton answer;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
  };
  const Case cases[] = {
      {MessageKind::kWarning, QMessageBox::Ok, QMessageBox::Warning, kOk},
      {MessageKind::kInformation, QMessageBox::Ok, QMessageBox::Information, kOk},
      {MessageKind::kError, QMessageBox::Ok, QMessageBox::Critical, kOk},
      {MessageKind::kQuestion, QMessageBox::No, QMessageBox::Question, kYesNo},
      {MessageKind::kQuestion, QMessageBox::Yes, QMessageBox::Question, kYesNo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    std::optional<SeenBox> seen;
    // Armed before ShowMessageBox, because the queued lambda runs only once events are processed
    // while the box is up, and the call returns the clicked button.
    AnswerNextBox(&seen, c.answer);
    EXPECT_EQ(ShowMessageBox(nullptr, c.kind, "Copy failed."), c.answer);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->icon, c.icon);
    EXPECT_EQ(seen->buttons, c.buttons);
    EXPECT_EQ(seen->text, "Copy failed.");
    // A null parent is passed, and the title is expected to be the application display name.
    EXPECT_EQ(seen->title, QGuiApplication::applicationDisplayName().toStdString());
  }
}

// With no parent, ShowMessage gives a warning, ShowInfo an information box with Ok, and AskYesNo a
// question.
TEST(MessageBoxKinds, TheOperatorDialogsPromptsShowTheirKinds)
{
  MessageBoxPrompts prompts(nullptr);
  std::optional<SeenBox> seen;
  // No answer is given, so the box is closed at its default button.
  AnswerNextBox(&seen);
  prompts.ShowMessage(" Please ensure that the start time is before the end time!");
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->icon, QMessageBox::Warning);

  // Cleared before each new wait, so a box that was never recorded fails the assertion instead of
  // passing on the previous box's data.
  seen.reset();
  AnswerNextBox(&seen);
  prompts.ShowInfo("Copy predict1/vms.dat to estimate/new_vms.dat successfully");
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->icon, QMessageBox::Information);
  EXPECT_EQ(seen->buttons, kOk);

  // The strategy question: Yes and No, Yes first.
  for (const auto answer : {QMessageBox::Yes, QMessageBox::No}) {
    seen.reset();
    AnswerNextBox(&seen, answer);
    // AskYesNo yields true only when Yes was clicked. The loop covers both answers with the same
    // question text.
    EXPECT_EQ(prompts.AskYesNo("Are you selecting vms.dat in FORESIM1"), answer == QMessageBox::Yes);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->icon, QMessageBox::Question);
    EXPECT_EQ(seen->buttons, kYesNo);
    EXPECT_EQ(seen->defaultButton, QMessageBox::Yes);
  }
}

// Boxes raised by the configuration dialogs themselves, each closed at its default button.
TEST(MessageBoxKinds, TheConfigurationDialogsBoxes)
{
  // RunDir gives the test its own working directory. Relative names below resolve inside it, which
  // is why the expected error texts are built from run.path().
  fixtures::RunDir run;
  {
    // "Want to modify variables?": information.
    CDlgSystemSoftwareSetting dlg(g_Project, SystemSettingsValues{"h", "10.0.0.5", "10.0.0.5:10013", "/r"});
    dlg.show();
    std::optional<SeenBox> seen;
    AnswerNextBox(&seen);
    // The hint button is found by caption. Each button whose text matches is clicked, which raises
    // the information box.
    for (QPushButton* b : dlg.findChildren<QPushButton*>())
      if (b->text() == "Want to modify variables?")
        b->click();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->icon, QMessageBox::Information);
    EXPECT_EQ(seen->text, kModifyVariablesHint);
  }
  // OK refused: the box of its kind, the dialog stays open.
  struct OkCase
  {
    const char* name;
    // A factory rather than a built dialog, so each case creates its dialog, and any file-system
    // setup, only when the loop reaches it.
    std::function<std::unique_ptr<QDialog>()> open;
    QMessageBox::Icon icon;
    std::string text;
  };
  const OkCase cases[] = {
      {"a failed cycles check: a warning",
       [] {
         auto dlg = std::make_unique<CDlgCyclesInput>(g_Project);
         // With the horizon at its opening 45, an estimation cycle of 20 fails the three-times
         // rule: 3 × 20 = 60, not 45.
         dlg->findChild<QComboBox*>(QString("cycle_%1").arg(kFieldOdeCycle))->setCurrentText("20");
         return dlg;
       },
       QMessageBox::Warning,
       "The OD prediction horizon should be 3 times of OD estimation cycle in the current implementation."},
      {"scheduler.dat that cannot be written: an error",
       [] {
         // A directory named scheduler.dat makes writing that file fail with the system's "Is a
         // directory" text.
         std::filesystem::create_directory("scheduler.dat");
         return std::make_unique<CDlgCyclesInput>(g_Project);
       },
       QMessageBox::Critical, "Cannot write " + run.path() + "/scheduler.dat: Is a directory"},
      {"distribution.ini that cannot be written: an error",
       [] { return std::make_unique<CDlgDistribution>("missing/distribution.ini"); }, QMessageBox::Critical,
       "Cannot write " + run.path() + "/missing/distribution.ini: No such file or directory"},
  };
  for (const OkCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<QDialog> dlg = c.open();
    dlg->show();
    std::optional<SeenBox> seen;
    AnswerNextBox(&seen);
    OkOf(*dlg)->click();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->icon, c.icon);
    EXPECT_EQ(seen->text, c.text);
    // A refused OK leaves the dialog visible.
    EXPECT_TRUE(dlg->isVisible());
  }
}

// The frame's and the bring-up's boxes, caught by a recorder rather than shown.
TEST(ConsoleBoxes, TheFrameShowsTheBringUpsAndTheLaunchersBoxesInTheirKinds)
{
  uitest::Console console;
  std::vector<std::pair<std::string, MessageKind>> shown;
  // Replaces the document's box presenter with a recorder, so no box is shown. Each call appends
  // its text and kind.
  console.Doc().SetBoxPresenter(
      [&](const std::string& text, MessageKind kind) { shown.emplace_back(text, kind); });
  // The frame's own messages are warnings.
  console.Frame().ShowMessage("Please select a link.");
  // Built on its own, yet its boxes still reach the presenter set on `console.Doc()`, as the
  // expected list shows.
  ConsoleBringUpOutput output;
  // The client-machine reminder, a failed connection, the launcher's error.
  output.ShowMessageBox("Please activate VORLANTIS-Q modules on client machine(s)",
                        IBringUpOutput::Box::kInformation);
  output.ShowMessageBox("Failed to connect VORLANTIS-Q.", IBringUpOutput::Box::kError);
  // The cast reaches the IMessageSink override of ShowMessage; the expectation shows its text
  // arriving as an error.
  static_cast<IMessageSink&>(output).ShowMessage("naming_service.bat\r\nNo such file or directory");
  // Waits up to ten seconds while processing events, allowing for messages that reach the
  // presenter only through the event loop.
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == 4; }, 10000));
  const std::vector<std::pair<std::string, MessageKind>> expected = {
      {"Please select a link.", MessageKind::kWarning},
      {"Please activate VORLANTIS-Q modules on client machine(s)", MessageKind::kInformation},
      {"Failed to connect VORLANTIS-Q.", MessageKind::kError},
      {"naming_service.bat\r\nNo such file or directory", MessageKind::kError},
  };
  // The order is checked as well: the frame's warning first, then the three outputs in call order.
  EXPECT_EQ(shown, expected);
}

}  // namespace
