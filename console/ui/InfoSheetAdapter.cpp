/*
 * Presents the modeless information sheet through IInfoSheet. The sheet widget is built with the
 * adapter, but it counts as a window only after the first Create, which also sizes it once.
 */
#include "InfoSheetAdapter.h"

#include <QTabWidget>

#include "InfoPreview.h"
#include "PageTDLink.h"
#include "SheetInfoModeless.h"

namespace {

// A first size that shows a page's controls and its chart, which grows by
// 300 pixels when the page is first shown.
constexpr int kFirstWidth = 900;
constexpr int kFirstHeight = 760;

}  // namespace

InfoSheetAdapter::InfoSheetAdapter(InfoSheetHooks hooks, QWidget* parent)
    : m_pSheet(new CSheetInfoModeless(std::move(hooks), parent))
{}

bool InfoSheetAdapter::HasWindow() const
{
  return m_bCreated && m_pSheet;
}

void InfoSheetAdapter::Create(QWidget*)
{
  if (!m_pSheet)
    return;
  if (!m_bCreated) {
    m_bCreated = true;
    // expandedTo keeps the larger value of each dimension: a 700x800 hint becomes 900x800.
    m_pSheet->resize(m_pSheet->sizeHint().expandedTo(QSize(kFirstWidth, kFirstHeight)));
  }
  Show();
}

void InfoSheetAdapter::Show()
{
  if (!m_pSheet)
    return;
  m_pSheet->show();
  m_pSheet->raise();
}

void InfoSheetAdapter::Hide()
{
  if (m_pSheet)
    m_pSheet->hide();
}

void InfoSheetAdapter::RefreshPreviews()
{
  if (HasWindow())
    m_pSheet->RefreshPreviews();
}

void InfoSheetAdapter::ShowLinkPage()
{
  if (!HasWindow())
    return;
  Show();
  // The link page is made current before its chart repaints, since a chart on a hidden page is not
  // painted.
  m_pSheet->Pages()->setCurrentWidget(m_pSheet->TDLinkPage());
  m_pSheet->TDLinkPage()->LinkChart()->repaint();
}

void InfoSheetAdapter::ShowODPair(int origin, int destination)
{
  if (!m_pSheet)
    return;
  // Create ignores its parent and builds the window only on the first call.
  Create(nullptr);
  m_pSheet->ShowODPair(origin, destination);
}
