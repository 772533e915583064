/*
 * Serves the project as its status and message sink, sends every output to the GUI thread through
 * RunOnGui, and runs Load Data as steps handed to RunLoadData. Messages pass through m_presenter,
 * which by default shows a box of the message's kind over the frame; m_ender by default leaves the
 * event loop. OnLoadData registers the document as the project's sinks before loading, and the
 * destructor unregisters it before emptying the arrays.
 */
#include "CLogicDoc.h"

#include <QApplication>

#include "ConsoleState.h"
#include "ConsoleWindows.h"
#include "DocumentLogic.h"
#include "GlobalArrays.h"
#include "GuiThread.h"
#include "MessageBoxes.h"
#include "PredictedPaths.h"

CLogicDoc::CLogicDoc()
{
  // The default presenter reads m_pFrame when it is called, so SetFrame may come after
  // construction.
  m_presenter = [this](const std::string& text, MessageKind kind) { ::ShowMessageBox(m_pFrame, kind, text); };
  m_ender = [](int status) { QCoreApplication::exit(status); };
}

CLogicDoc::~CLogicDoc()
{
  // The sinks are cleared first, so nothing reports into a document that is being destroyed.
  g_Project.SetSinks(nullptr, nullptr, nullptr);
  // The observation thread is stopped before the links go.
  g_Project.ClearNetworkArrays();
  g_ZoneArray.RemoveAll();
  g_VehicleArray.RemoveAll();
}

void CLogicDoc::SetStatusText(const std::string& text)
{
  RunOnGui([text] { SetFrameStatusText(0, text); });
}

void CLogicDoc::SetMessagePresenter(MessagePresenter presenter)
{
  // A null presenter leaves none, and later messages are dropped. A given presenter is wrapped so
  // that it ignores the kind.
  m_presenter = nullptr;
  if (presenter)
    m_presenter = [presenter = std::move(presenter)](const std::string& text, MessageKind) {
      presenter(text);
    };
}

void CLogicDoc::ShowMessage(const std::string& text)
{
  ShowMessageBox(text, MessageKind::kWarning);
}

void CLogicDoc::ShowMessageBox(const std::string& text, MessageKind kind)
{
  // The call captures this, so the document must still exist when the posted call runs. The
  // presenter is checked then, not when the message was posted.
  RunOnGui([this, text, kind] {
    if (m_presenter)
      m_presenter(text, kind);
  });
}

bool CLogicDoc::OnLoadData()
{
  // The ender is read through m_ender when called, so a later SetProgramEnder still takes effect.
  g_Project.SetSinks(this, this, [this](int status) {
    if (m_ender)
      m_ender(status);
  });
  LoadDataSteps steps;
  steps.load = [] {
    const bool loaded = g_Project.LoadProjectAndWriteBack();
    // The network's start offset goes into the current-condition view.
    if (NetworkViewModel* est = CurrentViews().estimation; loaded && est)
      est->SetLoadedOffsetX(g_Project.m_dOffsetX);
    return loaded;
  };
  steps.showDensity = [] {
    // Both the current-condition and the prediction displays switch to density.
    SetPanelDisplayModes(DisplayMeasure::kDensity, DisplayMeasure::kDensity);
    CheckPanelZones(true);
  };
  steps.repaint = [] {
    InvalidateNetworkViews();
    RepaintClockView();
  };
  const bool loaded = RunLoadData(steps);
  // Frame commands are updated whether or not the load succeeded.
  UpdateFrameCommands();
  return loaded;
}

void CLogicDoc::OnLoadOutput()
{
  // The wait cursor is pushed and popped once on every path.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (g_Project.IsFort911Empty()) {
    InvalidateNetworkViews();
    RepaintClockView();
    g_bDataLoaded = true;
  }
  QApplication::restoreOverrideCursor();
  UpdateFrameCommands();
}
