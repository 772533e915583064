// The information sheet as the main frame sees it: the Plots command
// creates, shows and hides it; RefreshPreviews repaints its chart windows.
// The frame builds its own (InfoSheetAdapter); tests plug in a recording
// one with CMainFrame::SetInfoSheet.
#pragma once

class QWidget;

class IInfoSheet
{
public:
  virtual ~IInfoSheet() = default;
  virtual bool HasWindow() const = 0;
  virtual void Create(QWidget* parent) = 0;  // made visible
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // Repaints at once each chart window that exists, in the order status,
  // link, performance, consistency, OD, status.
  virtual void RefreshPreviews() = 0;
  // A link was selected: the sheet shows its link page with the link's
  // chart repainted.
  virtual void ShowLinkPage() {}
  // The OD pick chose two zone positions: the sheet (created if it has no
  // window yet) shows its OD table page for the pair.
  virtual void ShowODPair(int /*origin*/, int /*destination*/) {}
};
