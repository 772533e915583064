// The control panel's message list: every line of a run, in the order
// written, one selectable line each; nothing empties it. A line costs the
// same at 100,000 lines listed as at 100: the lines are kept in one array,
// only those in view are drawn, the scroll ranges follow from the count and
// the widest line so far, and the newest line is made the current one (and
// scrolled to) once per turn of the event loop, however many lines came in
// it. Its accessible interface, a list of list items named by their lines,
// is not told of each appended line and builds the interface of a line
// only when a client asks for it, keeping a bounded number of them: with a
// screen reader attached too, a line costs the same however many are
// listed.
//
//   MessageList list;
//   list.setAccessibleName("Messages");
//   list.AddLine("CORBA server is active.");  // Count() is 1 at once
//   // next turn of the event loop: CurrentRow() is 0, the line in view
#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <vector>

class MessageList : public QAbstractScrollArea
{
  Q_OBJECT
public:
  explicit MessageList(QWidget* parent = nullptr);

  void AddLine(const QString& line);
  int Count() const { return static_cast<int>(m_lines.size()); }
  // The line of a row; "" outside the list.
  QString Line(int row) const;

  // The selected line, -1 while there is none. Setting it tells the
  // accessibility clients and scrolls the line into view.
  int CurrentRow() const { return m_current; }
  void SetCurrentRow(int row);

  // A row's rectangle in the viewport's coordinates, wherever it lies.
  QRect LineRect(int row) const;
  // The row at a point of the viewport, -1 where there is none.
  int RowAt(const QPoint& point) const;

  // The accessible interfaces of lines kept at most at a time.
  static constexpr int kKeptLineInterfaces = 256;

protected:
  // The viewport's paints, sizes and mouse presses; the list's keys, focus
  // and font.
  bool viewportEvent(QEvent* event) override;
  bool event(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

private:
  void Paint(const QRect& area);
  // The operator picks a line with the mouse or the keys.
  void Press(const QMouseEvent& event);
  bool Key(const QKeyEvent& event);
  // The newest line made the current one, once per turn of the event loop.
  void ShowNewest();
  void UpdateScrollBars();
  void EnsureVisible(int row);
  // Rows wholly in view.
  int RowsInView() const;
  int TextWidth(const QString& line) const;
  void MeasureLines();

  std::vector<QString> m_lines;
  int m_current = -1;
  // Every line is as wide as the widest so far (its text and a margin of
  // an average character on each side): the horizontal scroll reaches it.
  int m_lineWidth = 0;
  int m_lineHeight = 1;
  bool m_newestPending = false;  // ShowNewest is queued
};
