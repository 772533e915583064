#include "CComponentView.h"

#include <algorithm>

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include "CDrawLine.h"
#include "ConsoleWindows.h"
#include "DebugLog.h"
#include "GlobalArrays.h"
#include "GuiThread.h"
#include "MessageList.h"

CComponentView* g_pComponentView = nullptr;

namespace {

// The radios' texts and object names, in their order.
const char* const kCurrentRadios[3][2] = {
    {"Density", "currentDensity"}, {"Speed", "currentSpeed"}, {"Queue Length", "currentQueue"}};
const char* const kPredictionRadios[4][2] = {{"Density", "predictionDensity"},
                                             {"Speed", "predictionSpeed"},
                                             {"Queue Length", "predictionQueue"},
                                             {"Travel Time", "travelTime"}};
// The prediction radios' display modes, in their order.
constexpr DisplayMeasure kPredictionModes[4] = {DisplayMeasure::kDensity, DisplayMeasure::kSpeed,
                                                DisplayMeasure::kQueue, DisplayMeasure::kTravelTime};
// The current-condition radios' display modes, in their order.
constexpr DisplayMeasure kCurrentModes[3] = {DisplayMeasure::kDensity, DisplayMeasure::kSpeed,
                                             DisplayMeasure::kQueue};

// The property list's columns are at least this wide.
constexpr int kMinColumnWidth = 100;
// The widest line of a run: the launcher's for the naming service, with a
// process id of seven digits. The message list shows it whole.
std::string WidestProgressLine()
{
  return StartedProgramLine("naming_service.bat", "Naming_Service", 4194304);
}

// Width of the widest text, padded for the cell's margins.
int ColumnWidth(const QFontMetrics& metrics, const std::vector<std::string>& texts)
{
  int widest = 0;
  for (const std::string& t : texts)
    widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(t)));
  return std::max(kMinColumnWidth, widest + 2 * metrics.averageCharWidth());
}

QRadioButton* Radio(const char* text, const char* name, QLayout* layout)
{
  auto* b = new QRadioButton(text);
  b->setObjectName(name);
  b->setAccessibleName(text);
  b->setAutoExclusive(false);  // the panel sets the marks itself, all may be clear
  layout->addWidget(b);
  return b;
}

QCheckBox* Check(const char* text, const char* name, QLayout* layout)
{
  auto* b = new QCheckBox(text);
  b->setObjectName(name);
  b->setAccessibleName(text);
  layout->addWidget(b);
  return b;
}

// A titled box whose controls stand one above the other.
QGroupBox* ColumnBox(const char* title)
{
  auto* box = new QGroupBox(title);
  box->setAccessibleName(title);
  new QVBoxLayout(box);
  return box;
}

// A titled box of radios, one for each text and object name.
template <std::size_t N>
QGroupBox* RadioBox(const char* title, const char* const (&radioNames)[N][2], QRadioButton* (&radios)[N])
{
  QGroupBox* box = ColumnBox(title);
  for (std::size_t i = 0; i < N; ++i)
    radios[i] = Radio(radioNames[i][0], radioNames[i][1], box->layout());
  return box;
}

}  // namespace

CComponentView::CComponentView(QWidget* parent) : QScrollArea(parent)
{
  g_pComponentView = this;
  setObjectName("componentView");
  setAccessibleName("Control Panel");
  setWidgetResizable(true);
  auto* form = new QWidget;
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(4, 4, 4, 4);
  column->addWidget(MakeLayerBox());
  column->addWidget(RadioBox("Current Condition", kCurrentRadios, m_current));
  column->addWidget(RadioBox("State Prediction", kPredictionRadios, m_prediction));
  MakePropertyList();
  column->addLayout(MakePropertyCaptions());
  column->addWidget(m_PropList);
  column->addWidget(MakeMessageList(), 1);
  setWidget(form);

  ConnectControls();
  RouteLogLinesHere();
  InitPropertyList();
  ApplyMarks();
}

QGroupBox* CComponentView::MakeLayerBox()
{
  QGroupBox* box = ColumnBox("Network Attributes");
  m_zones = Check("Zones", "zones", box->layout());
  m_busRoutes = Check("Bus Routes", "busRoutes", box->layout());
  m_signals = Check("Signals", "signals", box->layout());
  return box;
}

// The property list: a link's ten rows, each one line, all shown; the
// captions stand over their columns (MakePropertyCaptions).
void CComponentView::MakePropertyList()
{
  m_PropList = new QTableWidget(0, 2);
  m_PropList->setObjectName("propertyList");
  m_PropList->setAccessibleName("Name Value");
  m_PropList->horizontalHeader()->hide();
  m_PropList->verticalHeader()->hide();
  m_PropList->setShowGrid(true);
  m_PropList->setWordWrap(false);
  m_PropList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_PropList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_PropList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // By pixels: by columns, a value wider than the list could not be shown whole.
  m_PropList->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  SizePropertyList();
}

// The list keeps the width of the names and of the usual values (the type
// names, "--", four digits and two decimals) and the height of its rows; a
// wider value widens its column and the list scrolls sideways
// (InitPropertyList).
void CComponentView::SizePropertyList()
{
  const QFontMetrics metrics(m_PropList->font());
  std::vector<std::string> values = {"--", "0000.00"};
  for (int type = 0; type <= 7; ++type)
    values.emplace_back(LinkTypeName(type));
  m_columnWidth[0] = ColumnWidth(metrics, {std::begin(kLinkPropertyNames), std::end(kLinkPropertyNames)});
  m_columnWidth[1] = ColumnWidth(metrics, values);
  QHeaderView* rowHeader = m_PropList->verticalHeader();
  rowHeader->setSectionResizeMode(QHeaderView::Fixed);
  rowHeader->setMinimumSectionSize(1);
  rowHeader->setDefaultSectionSize(metrics.height() + 6);
  const int frame = 2 * m_PropList->frameWidth();
  m_rowsHeight = kLinkPropertyRows * rowHeader->defaultSectionSize() + frame;
  m_PropList->setFixedSize(m_columnWidth[0] + m_columnWidth[1] + frame, m_rowsHeight);
}

// "Name" and "Value" over the property list's columns.
QHBoxLayout* CComponentView::MakePropertyCaptions()
{
  auto* captions = new QHBoxLayout;
  captions->setSpacing(0);
  captions->setContentsMargins(m_PropList->frameWidth(), 0, 0, 0);
  const char* const captionTexts[2] = {"Name", "Value"};
  for (int i = 0; i < 2; ++i) {
    auto* caption = new QLabel(captionTexts[i]);
    caption->setObjectName(i == 0 ? "nameCaption" : "valueCaption");
    caption->setFixedWidth(m_columnWidth[i]);
    // As far in as the cells' texts.
    caption->setIndent(m_PropList->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_PropList) +
                       1);
    captions->addWidget(caption);
  }
  captions->addStretch(1);
  return captions;
}

MessageList* CComponentView::MakeMessageList()
{
  m_wndMessages = new MessageList;
  m_wndMessages->setObjectName("messageList");
  m_wndMessages->setAccessibleName("Messages");
  m_wndMessages->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_wndMessages->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_wndMessages->setMinimumHeight(120);
  // Wide enough for the run's progress lines.
  const QFontMetrics lineMetrics(m_wndMessages->font());
  m_wndMessages->setMinimumWidth(lineMetrics.horizontalAdvance(QString::fromStdString(WidestProgressLine())) +
                                 2 * lineMetrics.averageCharWidth() +
                                 m_wndMessages->verticalScrollBar()->sizeHint().width() +
                                 2 * m_wndMessages->frameWidth());
  return m_wndMessages;
}

void CComponentView::ConnectControls()
{
  for (int i = 0; i < 3; ++i)
    connect(m_current[i], &QRadioButton::clicked, this,
            [this, mode = kCurrentModes[i]] { SetEstimationDisplayMode(mode); });
  for (int i = 0; i < 4; ++i)
    connect(m_prediction[i], &QRadioButton::clicked, this,
            [this, mode = kPredictionModes[i]] { SetPredictionDisplayMode(mode); });
  connect(m_zones, &QCheckBox::clicked, this, [this] { Toggle(&::ToggleZones); });
  connect(m_busRoutes, &QCheckBox::clicked, this, [this] { Toggle(&::ToggleBusRoutes); });
  connect(m_signals, &QCheckBox::clicked, this, [this] { Toggle(&::ToggleSignals); });
}

// Lines logged from any thread reach the message list on this thread.
void CComponentView::RouteLogLinesHere()
{
  SetDebugLogPanel([](const std::string& line) {
    RunOnGui([line] {
      if (g_pComponentView)
        g_pComponentView->AddMessage(line);
    });
  });
}

CComponentView::~CComponentView()
{
  // A panel made since has the lines now.
  if (g_pComponentView == this) {
    SetDebugLogPanel(nullptr);
    g_pComponentView = nullptr;
  }
}

void CComponentView::ApplyMarks()
{
  for (int i = 0; i < 3; ++i)
    m_current[i]->setChecked(m_marks.currentMode == kCurrentModes[i]);
  for (int i = 0; i < 4; ++i)
    m_prediction[i]->setChecked(m_marks.predictionMode == kPredictionModes[i]);
  m_zones->setChecked(m_marks.zonesBox);
  m_busRoutes->setChecked(m_marks.busRoutesBox);
  m_signals->setChecked(m_marks.signalsBox);
}

void CComponentView::SetEstimationDisplayMode(DisplayMeasure mode)
{
  ::SetEstimationDisplayMode(CurrentViews(), mode, m_marks);
  ApplyMarks();
  // The ramp of every view's legend may have changed with it.
  InvalidateNetworkViews();
}

void CComponentView::SetPredictionDisplayMode(DisplayMeasure mode)
{
  ::SetPredictionDisplayMode(CurrentViews(), mode, m_marks);
  ApplyMarks();
  InvalidatePredictionViews();
}

void CComponentView::ResetDisplayOptions(int viewKind)
{
  ::ResetDisplayOptions(CurrentViews(), viewKind, m_marks);
  ApplyMarks();
}

void CComponentView::CheckZones(bool checked)
{
  m_marks.zonesBox = checked;
  ApplyMarks();
}

void CComponentView::Toggle(void (*toggle)(const ViewSet&, PanelMarks&))
{
  toggle(CurrentViews(), m_marks);
  ApplyMarks();
  InvalidateNetworkViews();
}

void CComponentView::ShowLinkProperties()
{
  const NetworkViewModel* est = CurrentViews().estimation;
  if (g_SelectedLinks.empty() || !est)
    return;
  SetPropertyRows(LinkPropertyRows(*g_SelectedLinks.back(), est->Source(), est->m_nMinute));
}

void CComponentView::SetPropertyRows(std::vector<PropertyRow> rows)
{
  m_PropRows = std::move(rows);
  InitPropertyList();
}

void CComponentView::InitPropertyList()
{
  m_PropList->clear();
  m_PropList->setColumnCount(2);
  m_PropList->setColumnWidth(0, m_columnWidth[0]);
  // The value column as wide as the widest value, never narrower than the
  // usual ones. Wider than that, it no longer fits in the list, which then
  // scrolls sideways: its bar is added below the rows, which stay whole.
  const QFontMetrics metrics(m_PropList->font());
  std::vector<std::string> values;
  for (const PropertyRow& row : m_PropRows)
    values.push_back(row.second);
  const int valueWidth = std::max(m_columnWidth[1], ColumnWidth(metrics, values));
  const bool scrolls = valueWidth > m_columnWidth[1];
  m_PropList->setColumnWidth(1, valueWidth);
  m_PropList->setHorizontalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  m_PropList->setFixedHeight(m_rowsHeight +
                             (scrolls ? m_PropList->horizontalScrollBar()->sizeHint().height() : 0));
  m_PropList->setRowCount(static_cast<int>(m_PropRows.size()));
  for (int i = 0; i < static_cast<int>(m_PropRows.size()); ++i) {
    m_PropList->setItem(i, 0, new QTableWidgetItem(QString::fromStdString(m_PropRows[i].first)));
    m_PropList->setItem(i, 1, new QTableWidgetItem(QString::fromStdString(m_PropRows[i].second)));
  }
}

void CComponentView::AddMessage(const std::string& text)
{
  m_wndMessages->AddLine(QString::fromStdString(text));
}

int CComponentView::FormWidth() const
{
  return widget()->sizeHint().width() + verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
}

int CComponentView::MessageCount() const
{
  return m_wndMessages->Count();
}
