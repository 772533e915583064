/*
 * Lays out the VMS dialog and passes every operator action to the VMSEditor, which holds the sign
 * lists and sends or writes them. The dialog only turns its widgets into VMSControls and turns the
 * editor's answers back into widgets. The constructor runs its steps in order: name, build, group,
 * lay out, connect, then show the opening state. Add, Change and Delete ask the editor first and
 * do nothing on refusal. On success, RefreshVMSList refills the sign list from the editor and
 * calls the redraw hook, then a row is selected. ShowVMS is the one path from a sign-list row back
 * into the controls, and it runs on every row change of that list.
 */
#include "CDlgVMSInput.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "CDlgVMSType2.h"
#include "CDrawLine.h"
#include "DialogLists.h"

using namespace dialog_widgets;

namespace {

// Accessible names of the parameter edits while their captions are empty.
const char kParam1Name[] = "first parameter";
const char kParam2Name[] = "second parameter";

}  // namespace

// The base class is built before the members, so Prompts() is already usable when m_editor is
// initialised. Each widget gets its object name here, before the constructor body needs it.
CDlgVMSInput::CDlgVMSInput(ICommandSender& sender, VMSDialogHooks hooks, QWidget* parent,
                           IOperatorPrompts* prompts)
    : OperatorDialog("VMS Data Input Dialog", parent, prompts), m_editor(sender, Prompts()),
      m_hooks(std::move(hooks)), m_linkList(Make<QListWidget>(this, "linkList")),
      m_start(Make<QComboBox>(this, "startTime")), m_end(Make<QComboBox>(this, "endTime")),
      m_types(new QButtonGroup(this)), m_caption1(Make<QLabel>(this, "caption1")),
      m_param1(Make<QLineEdit>(this, "param1")), m_caption2(Make<QLabel>(this, "caption2")),
      m_param2(Make<QLineEdit>(this, "param2")), m_inputSubPath(Button("Input Sub-path", this)),
      m_nowSim(new QRadioButton("NOW_SIM", this)), m_foresim(new QRadioButton("FORESIM", this)),
      m_instance(Make<QComboBox>(this, "instance")), m_vmsList(Make<QListWidget>(this, "vmsList"))
{
  // LayOutControls places the type box and edit buttons made just before it, and ConnectControls
  // wires those same buttons, so these steps must keep this order.
  NameControls();
  const EditButtons buttons = MakeEditButtons(this);
  QGroupBox* typeBox = MakeTypeBox();
  GroupTargets();
  LayOutControls(typeBox, buttons);
  ConnectControls(buttons);
  ShowOpeningState();
}

void CDlgVMSInput::NameControls()
{
  m_instance->setAccessibleName("FORESIM instance");
  // The buddies let a caption's mnemonic move focus to its edit.
  m_caption1->setBuddy(m_param1);
  m_caption2->setBuddy(m_param2);
  m_caption1->setWordWrap(true);
  m_caption2->setWordWrap(true);
  m_nowSim->setAccessibleName("NOW_SIM");
  m_foresim->setAccessibleName("FORESIM");
  // Long detour lines scroll sideways.
  m_vmsList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

// The four sign types' radios, their ids the type numbers.
QGroupBox* CDlgVMSInput::MakeTypeBox()
{
  // The type box has no title; its radios carry the type names.
  auto* typeBox = new QGroupBox(this);
  auto* typeLayout = new QVBoxLayout(typeBox);
  // Type numbers run from 1 to 4 and index kVMSTypeNames from 0. Because each radio's id is its
  // type, checkedId() in Controls yields the type directly, and -1 when no radio is checked.
  for (int type = 1; type <= 4; ++type) {
    auto* radio = new QRadioButton(kVMSTypeNames[type - 1], typeBox);
    radio->setAccessibleName(kVMSTypeNames[type - 1]);
    m_types->addButton(radio, type);
    typeLayout->addWidget(radio);
  }
  return typeBox;
}

// NOW_SIM or FORESIM: one of the two.
void CDlgVMSInput::GroupTargets()
{
  // No member keeps this group. It exists only to make NOW_SIM and FORESIM exclusive, apart from
  // the type radios.
  auto* targets = new QButtonGroup(this);
  targets->addButton(m_nowSim);
  targets->addButton(m_foresim);
}

// The link list on the left, the sign's controls on the right, the target,
// the sign list and the buttons across the foot.
void CDlgVMSInput::LayOutControls(QGroupBox* typeBox, const EditButtons& buttons)
{
  // Column 0 holds the link list across rows 1 to 9, beside the sign controls in column 1. Rows 10
  // to 13 span both columns.
  auto* grid = new QGridLayout(this);
  grid->addWidget(Caption("Link List:", m_linkList, this), 0, 0);
  grid->addWidget(m_linkList, 1, 0, 9, 1);
  grid->addWidget(Caption("Start Time", m_start, this), 0, 1);
  grid->addWidget(m_start, 1, 1);
  grid->addWidget(Caption("End Time", m_end, this), 2, 1);
  grid->addWidget(m_end, 3, 1);
  grid->addWidget(typeBox, 4, 1);
  grid->addWidget(m_caption1, 5, 1);
  grid->addWidget(m_param1, 6, 1);
  grid->addWidget(m_caption2, 7, 1);
  grid->addWidget(m_param2, 8, 1);
  grid->addWidget(m_inputSubPath, 9, 1);
  auto* target = new QHBoxLayout;
  target->addWidget(m_nowSim);
  target->addWidget(m_foresim);
  target->addWidget(m_instance);
  grid->addLayout(target, 10, 0, 1, 2);
  grid->addWidget(Caption("VMS List:", m_vmsList, this), 11, 0, 1, 2);
  grid->addWidget(m_vmsList, 12, 0, 1, 2);
  grid->addLayout(buttons.Row(), 13, 0, 1, 2);
}

void CDlgVMSInput::ConnectControls(const EditButtons& buttons)
{
  connect(buttons.add, &QPushButton::clicked, this, &CDlgVMSInput::OnAdd);
  connect(buttons.change, &QPushButton::clicked, this, &CDlgVMSInput::OnChange);
  connect(buttons.remove, &QPushButton::clicked, this, &CDlgVMSInput::OnDelete);
  connect(buttons.ok, &QPushButton::clicked, this, &CDlgVMSInput::OnOK);
  connect(m_inputSubPath, &QPushButton::clicked, this, &CDlgVMSInput::OnInputSubPath);
  // idClicked passes the radio's id, which MakeTypeBox made the type number.
  connect(m_types, &QButtonGroup::idClicked, this, &CDlgVMSInput::OnType);
  connect(m_nowSim, &QRadioButton::clicked, this, &CDlgVMSInput::OnNowSim);
  connect(m_foresim, &QRadioButton::clicked, this, &CDlgVMSInput::OnForesim);
  connect(m_instance, &QComboBox::currentIndexChanged, this, &CDlgVMSInput::OnInstance);
  connect(m_vmsList, &QListWidget::currentRowChanged, this, &CDlgVMSInput::ShowVMS);
  // A row of -1 (nothing current) is ignored, and so is a missing hook.
  connect(m_linkList, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0 && m_hooks.selectLink)
      m_hooks.selectLink(row);
  });
}

// A speed advisory for the estimation (NOW_SIM) on the first link, minutes
// 0 to 100, the sub-path button and the instance off, and the last sign of
// the list shown.
void CDlgVMSInput::ShowOpeningState()
{
  // The sub-path button stays off until a type's controls enable it.
  m_inputSubPath->setEnabled(false);
  // The end list numbers from 1 and the start list from 0. At the same index the end is one above
  // the start: index 0 gives start 0 and end 1.
  FillCombo(m_start, NumberItems(0, kTimeItems - 1));
  FillCombo(m_end, NumberItems(1, kTimeItems));
  m_types->button(kVMSSpeedAdvisory)->setChecked(true);
  FillCombo(m_instance, {"FORESIM0", "FORESIM1"});
  // Index -1 leaves the instance list with no item until FORESIM is chosen.
  SelectItem(m_instance, -1);
  m_nowSim->setChecked(true);
  m_instance->setEnabled(false);
  FillList(m_linkList, LinkListLines(LinkLineSpacing::kTwo));
  RefreshVMSList();
  // A default VMSControls supplies the opening link row and times.
  const VMSControls opening;
  SelectRow(m_linkList, opening.linkRow);
  SelectItem(m_start, opening.startItem);
  SelectItem(m_end, opening.endItem);
  // The opening captions and edits are those of a speed advisory, matching the radio checked
  // above.
  ApplyTypeControls(ControlsForType(kVMSSpeedAdvisory));
  // With an empty sign list this shows nothing.
  ShowLastVMS();
}

VMSControls CDlgVMSInput::Controls() const
{
  VMSControls c;
  c.linkRow = m_linkList->currentRow();
  c.startItem = m_start->currentIndex();
  c.endItem = m_end->currentIndex();
  c.type = m_types->checkedId();
  c.param1 = m_param1->text().toStdString();
  c.param2 = m_param2->text().toStdString();
  return c;
}

void CDlgVMSInput::SetCaptions(const std::string& caption1, const std::string& caption2)
{
  m_caption1->setText(Q(caption1));
  m_caption2->setText(Q(caption2));
  // An empty caption would leave the edit without an accessible name, so a fixed name is used
  // instead.
  m_param1->setAccessibleName(caption1.empty() ? kParam1Name : Q(caption1));
  m_param2->setAccessibleName(caption2.empty() ? kParam2Name : Q(caption2));
}

void CDlgVMSInput::ApplyTypeControls(const VMSTypeControls& controls)
{
  SetCaptions(controls.caption1, controls.caption2);
  m_param1->setText(Q(controls.edit1));
  m_param2->setText(Q(controls.edit2));
  m_param1->setEnabled(controls.editsEnabled);
  m_param2->setEnabled(controls.editsEnabled);
  m_inputSubPath->setEnabled(controls.subPathEnabled);
}

void CDlgVMSInput::OnType(int type)
{
  // The editor decides the captions, the default edit texts, and whether the edits and the
  // sub-path button are enabled for the chosen type.
  ApplyTypeControls(m_editor.ChooseType(type));
}

void CDlgVMSInput::OnNowSim()
{
  m_editor.ChooseNowSim();
  // Going back to NOW_SIM disables the instance list and shows the last estimation sign. OnForesim
  // below selects instance 0 and shows no sign, leaving the controls as they were.
  m_instance->setEnabled(false);
  RefreshVMSList();
  ShowLastVMS();
}

void CDlgVMSInput::OnForesim()
{
  m_editor.ChooseForesim();
  m_instance->setEnabled(true);
  SelectItem(m_instance, 0);
  RefreshVMSList();
}

void CDlgVMSInput::OnInstance(int instance)
{
  m_editor.ChooseInstance(instance);
  RefreshVMSList();
  ShowLastVMS();
}

void CDlgVMSInput::OnInputSubPath()
{
  // With no link selected, or a row that matches no link, the button does nothing.
  const CDrawLine* link = LinkAtRow(m_linkList->currentRow());
  if (!link)
    return;
  // The sub-path editor starts from the selected link's end node. exec's result is not checked;
  // its links are passed to the editor either way.
  CDlgVMSType2 editor(link->m_nToNode, this, &Prompts());
  editor.exec();
  // Only the captions change; the two edits keep their texts.
  const SubPathCaptions captions = m_editor.TakeSubPath(editor.Links());
  SetCaptions(captions.caption1, captions.caption2);
}

void CDlgVMSInput::OnAdd()
{
  // A refused add leaves both lists and the controls unchanged.
  if (!m_editor.Add(Controls()))
    return;
  RefreshVMSList();
  // A new sign goes to the end of the list, so its row is selected.
  SelectLastRow(m_vmsList);
}

void CDlgVMSInput::OnChange()
{
  // The line is -1 when no row is current; the editor decides whether the line is valid.
  const int line = m_vmsList->currentRow();
  if (!m_editor.Change(line, Controls()))
    return;
  RefreshVMSList();
  SelectRow(m_vmsList, line);
}

void CDlgVMSInput::OnDelete()
{
  const int line = m_vmsList->currentRow();
  if (!m_editor.Delete(line))
    return;
  RefreshVMSList();
  ShowVMS(line < m_vmsList->count() ? line : m_vmsList->count() - 1);
}

void CDlgVMSInput::RefreshVMSList()
{
  // The list is refilled after every change of sign or target, and the views repaint so they match
  // it.
  FillList(m_vmsList, m_editor.ListLines());
  if (m_hooks.redrawViews)
    m_hooks.redrawViews();
}

void CDlgVMSInput::ShowLastVMS()
{
  // With an empty list nothing happens.
  if (m_vmsList->count() > 0)
    ShowVMS(m_vmsList->count() - 1);
}

void CDlgVMSInput::ShowVMS(int line)
{
  VMSShown shown;
  // If the editor cannot show the line, every control keeps its contents.
  if (!m_editor.Show(line, shown))
    return;
  // A negative link row leaves the link selection as it was.
  if (shown.linkRow >= 0)
    SelectRow(m_linkList, shown.linkRow);
  SelectItem(m_start, shown.startItem);
  SelectItem(m_end, shown.endItem);
  // A type with no radio (any value outside 1 to 4) clears all the type radios. An exclusive group
  // will not uncheck its checked button, so exclusivity is switched off for the uncheck and back
  // on. The group's signals are blocked meanwhile, so OnType does not run.
  if (QAbstractButton* radio = m_types->button(shown.type)) {
    radio->setChecked(true);
  } else {
    const QSignalBlocker block(m_types);
    m_types->setExclusive(false);
    if (QAbstractButton* checked = m_types->checkedButton())
      checked->setChecked(false);
    m_types->setExclusive(true);
  }
  ApplyTypeControls(shown.controls);
  // The shown sign's row is selected last, after the controls are filled.
  SelectRow(m_vmsList, line);
}

void CDlgVMSInput::OnOK()
{
  // OK writes only the prediction lists that changed; NOW_SIM changes were already sent as they
  // were made.
  m_editor.WriteChangedLists();
  if (m_hooks.redrawViews)
    m_hooks.redrawViews();
  accept();
}

// The empty override keeps Esc and the close box from closing the dialog; accept in OnOK is the
// only way out.
void CDlgVMSInput::reject() {}
