/*
 * Builds a dialog of four run check boxes over six group boxes of combo lists, one list per entry
 * of the cycles field table, and hands the chosen indices to the project on OK. Selection reads
 * every list index and check state into one CyclesSelection. UpdateEnabled passes that selection
 * to CyclesFieldEnabled after each toggle, so which lists can be edited follows the checks. Reset
 * puts the lists back to the initial selection. accept closes the dialog only when CommitCycles
 * refuses nothing.
 */
#include "CDlgCyclesInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "DialogMessages.h"

CDlgCyclesInput::CDlgCyclesInput(CProject& project, IMessageSink* messages, QWidget* parent)
    : QDialog(parent), m_Project(project), m_pMessages(messages)
{
  setWindowTitle("Cycles Data Input Dialog");
  setAccessibleName(windowTitle());
  auto* layout = new QVBoxLayout(this);

  auto* checks = new QHBoxLayout;
  // Each check starts checked and is connected afterwards. From then on, every toggle re-runs
  // UpdateEnabled, so the lists follow the checks at once.
  auto addCheck = [&](const char* text, const char* name) {
    auto* box = new QCheckBox(text, this);
    box->setObjectName(name);
    box->setChecked(true);
    checks->addWidget(box);
    connect(box, &QCheckBox::toggled, this, &CDlgCyclesInput::UpdateEnabled);
    return box;
  };
  m_pRunOD = addCheck("ODEst && Pred", "runOD");
  m_pRunFarvet = addCheck("FARVET", "runFarvet");
  m_pRunNearvet = addCheck("NEARVET", "runNearvet");
  m_pRunForesim1 = addCheck("FORESIM1", "runForesim1");
  // In the caption "&&" shows a single ampersand, because a lone "&" would mark a mnemonic; the
  // accessible name takes the plain text.
  m_pRunOD->setAccessibleName("ODEst & Pred");
  layout->addLayout(checks);

  // Two columns of group boxes, each with its lists.
  auto* groups = new QGridLayout;
  // The six boxes fill a grid of three rows and two columns. Box g goes to row g / 2 and column g
  // % 2, so box 3 sits in row 1, column 1.
  std::array<QFormLayout*, 6> forms{};
  for (std::size_t g = 0; g < forms.size(); ++g) {
    auto* box = new QGroupBox(CyclesGroupTitles()[g], this);
    forms[g] = new QFormLayout(box);
    groups->addWidget(box, static_cast<int>(g / 2), static_cast<int>(g % 2));
  }
  // Each field's list joins the form of its own group, and m_Combos is indexed by field number;
  // Reset, Selection and UpdateEnabled all rely on that index.
  for (int f = 0; f < kCyclesFields; ++f) {
    const CyclesFieldInfo& info = CyclesFieldTable()[f];
    auto* combo = new QComboBox(this);
    combo->setObjectName(QString("cycle_%1").arg(f));
    combo->setAccessibleName(info.caption);
    combo->setAccessibleDescription(CyclesGroupTitles()[info.group]);
    for (const std::string& e : info.entries)
      combo->addItem(QString::fromStdString(e));
    forms[info.group]->addRow(info.caption, combo);
    m_Combos[f] = combo;
  }
  auto* note = new QLabel(kNearvetCycleNote, this);
  note->setWordWrap(true);
  // The note goes under the lists of whichever group holds the NEARVET cycle field.
  forms[CyclesFieldTable()[kFieldNearvetCycle].group]->addRow(note);
  layout->addLayout(groups);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  QPushButton* reset = buttons->addButton("Reset", QDialogButtonBox::ResetRole);
  connect(reset, &QPushButton::clicked, this, &CDlgCyclesInput::Reset);
  connect(buttons, &QDialogButtonBox::accepted, this, &CDlgCyclesInput::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CDlgCyclesInput::reject);
  layout->addWidget(buttons);

  // The checks were set before their signals were connected, so UpdateEnabled runs here once to
  // set the enabled lists for the initial selection.
  Reset();
  UpdateEnabled();
}

void CDlgCyclesInput::Reset()
{
  // Only the list indices go back; the four run checks keep their state.
  const CyclesSelection initial = InitialCyclesSelection();
  for (int f = 0; f < kCyclesFields; ++f)
    m_Combos[f]->setCurrentIndex(initial.entry[f]);
}

CyclesSelection CDlgCyclesInput::Selection() const
{
  CyclesSelection s;
  for (int f = 0; f < kCyclesFields; ++f)
    s.entry[f] = m_Combos[f]->currentIndex();
  s.runOD = m_pRunOD->isChecked();
  s.runFarvet = m_pRunFarvet->isChecked();
  s.runNearvet = m_pRunNearvet->isChecked();
  s.runForesim1 = m_pRunForesim1->isChecked();
  return s;
}

void CDlgCyclesInput::UpdateEnabled()
{
  const CyclesSelection s = Selection();
  for (int f = 0; f < kCyclesFields; ++f)
    m_Combos[f]->setEnabled(CyclesFieldEnabled(static_cast<CyclesField>(f), s));
}

void CDlgCyclesInput::accept()
{
  // On a refusal the dialog stays open with every list as it was, and shows the refusal's message
  // with its kind.
  if (std::optional<CyclesRefusal> refused = CommitCycles(m_Project, Selection())) {
    ShowDialogMessage(this, m_pMessages, refused->message, refused->kind);
    return;
  }
  QDialog::accept();
}
