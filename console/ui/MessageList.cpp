/*
 * Draws and drives the message list. The lines sit in one vector; the vertical scroll bar's value
 * is the top row and the horizontal one's is a pixel offset, so LineRect gives any row's rectangle
 * and painting visits only the rows a paint area meets. AddLine widens the list and queues one
 * ShowNewest per event-loop turn, which goes through SetCurrentRow; that and EnsureVisible bring
 * the scroll ranges up to date. Mouse presses and keys also go through SetCurrentRow, which tells
 * accessibility clients of selection and focus changes. Accessibility goes through a list
 * interface, installed by a factory once per process, which makes line interfaces on demand and
 * keeps at most kKeptLineInterfaces of them, dropping the least recently asked for.
 */
#include "MessageList.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <algorithm>
#include <list>
#include <unordered_map>

namespace {

// One line for the accessibility clients: a list item named by its text.
class LineAccessible : public QAccessibleInterface
{
public:
  // A line's interface names a row, not a text: this code only appends lines, so a row keeps
  // naming the same line.
  LineAccessible(MessageList* list, int row) : m_list(list), m_row(row) {}
  int Row() const { return m_row; }

  // Invalid once the list is destroyed (the QPointer turns null) or while the row lies outside the
  // lines.
  bool isValid() const override { return m_list && m_row >= 0 && m_row < m_list->Count(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override
  {
    return m_list ? QAccessible::queryAccessibleInterface(m_list) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override
  {
    // Only the name carries the line's text; every other text role is empty.
    return t == QAccessible::Name && isValid() ? m_list->Line(m_row) : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override
  {
    if (!isValid())
      return {};
    // Only the visible part counts: a line scrolled out of view has an empty rectangle, and the
    // rest is mapped from viewport to screen coordinates for the client.
    const QRect r = m_list->LineRect(m_row).intersected(m_list->viewport()->rect());
    return r.isEmpty() ? QRect() : QRect(m_list->viewport()->mapToGlobal(r.topLeft()), r.size());
  }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override
  {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    s.selectable = true;
    s.focusable = true;
    // Selection and focus both follow the current row, so at most one line is selected.
    const bool current = m_list->CurrentRow() == m_row;
    s.selected = current;
    s.focused = current && m_list->hasFocus();
    // Offscreen while the line's rectangle misses the viewport, e.g. row 3 with the top row at 10.
    if (!m_list->LineRect(m_row).intersects(m_list->viewport()->rect()))
      s.offscreen = true;
    if (!m_list->isVisible())
      s.invisible = true;
    return s;
  }

private:
  QPointer<MessageList> m_list;
  int m_row;
};

// The list for the accessibility clients. Its lines' interfaces are made
// when asked for and kept, the least recently asked for going first, up to
// MessageList::kKeptLineInterfaces: the list's work per appended line does
// not depend on how many lines a client has looked at.
class ListAccessible : public QAccessibleWidget
{
public:
  explicit ListAccessible(MessageList* list) : QAccessibleWidget(list, QAccessible::List) {}
  ~ListAccessible() override
  {
    // The kept interfaces were registered by child(), so they are deleted with the list's
    // interface.
    for (const auto& [row, kept] : m_kept)
      QAccessible::deleteAccessibleInterface(kept.id);
  }

  int childCount() const override { return List()->Count(); }
  QAccessibleInterface* child(int index) const override
  {
    if (index < 0 || index >= List()->Count())
      return nullptr;
    // A kept row moves to the back of m_order as the most recently asked for; splice moves the
    // node itself, so the iterator stored in Kept stays valid.
    if (const auto it = m_kept.find(index); it != m_kept.end()) {
      m_order.splice(m_order.end(), m_order, it->second.place);
      return QAccessible::accessibleInterface(it->second.id);
    }
    // Full: the front of m_order is the least recently asked for row, and its interface is
    // unregistered and deleted before a new one is made, so at most kKeptLineInterfaces exist.
    if (static_cast<int>(m_kept.size()) >= MessageList::kKeptLineInterfaces) {
      const int oldest = m_order.front();
      m_order.pop_front();
      QAccessible::deleteAccessibleInterface(m_kept.at(oldest).id);
      m_kept.erase(oldest);
    }
    auto* line = new LineAccessible(List(), index);
    // Registered so that it can be found again by its id and deleted later; the row's place is the
    // iterator of its new node at the back.
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(line);
    m_kept[index] = {id, m_order.insert(m_order.end(), index)};
    return line;
  }
  int indexOfChild(const QAccessibleInterface* child) const override
  {
    const auto* line = dynamic_cast<const LineAccessible*>(child);
    // Only lines of this list: a line's parent is the interface queried for its own list, which
    // must be this one.
    return line && line->parent() == this ? line->Row() : -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override
  {
    const QPoint at = List()->viewport()->mapFromGlobal(QPoint(x, y));
    // Points outside the viewport give none; points below the last line give row -1, for which
    // child() returns null.
    return List()->viewport()->rect().contains(at) ? child(List()->RowAt(at)) : nullptr;
  }
  QAccessibleInterface* focusChild() const override
  {
    // With no current row (-1), child() returns null.
    return List()->hasFocus() ? child(List()->CurrentRow()) : nullptr;
  }

private:
  struct Kept
  {
    QAccessible::Id id;
    std::list<int>::iterator place;  // in m_order
  };
  MessageList* List() const { return static_cast<MessageList*>(widget()); }

  // Mutable because child() is const yet must update the cache and its order.
  mutable std::unordered_map<int, Kept> m_kept;  // row -> its interface
  mutable std::list<int> m_order;                // kept rows, least recently asked for first
};

QAccessibleInterface* MessageListAccessible(const QString&, QObject* object)
{
  // Other objects get null here, leaving them to other factories and Qt's own interfaces.
  if (auto* list = qobject_cast<MessageList*>(object))
    return new ListAccessible(list);
  return nullptr;
}

// Tells the accessibility clients of a change of a line's selection or focus.
void TellClients(MessageList* list, QAccessible::Event type, int row)
{
  // Row -1 (no line, such as the previous row at the first selection) has nothing to name; with no
  // client active, no event is built.
  if (row < 0 || !QAccessible::isActive())
    return;
  QAccessibleEvent event(list, type);
  event.setChild(row);
  QAccessible::updateAccessibility(&event);
}

}  // namespace

MessageList::MessageList(QWidget* parent) : QAbstractScrollArea(parent)
{
  // A function-local static: the first list built installs the factory, and later lists do not
  // install it again.
  static const bool factoryInstalled = [] {
    QAccessible::installFactory(&MessageListAccessible);
    return true;
  }();
  (void)factoryInstalled;
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  // The vertical value counts rows, not pixels, so one step scrolls one line.
  verticalScrollBar()->setSingleStep(1);
  MeasureLines();
}

QString MessageList::Line(int row) const
{
  return row >= 0 && row < Count() ? m_lines[static_cast<std::size_t>(row)] : QString();
}

int MessageList::TextWidth(const QString& line) const
{
  return fontMetrics().horizontalAdvance(line) + 2 * fontMetrics().averageCharWidth();
}

void MessageList::MeasureLines()
{
  // Two pixels of spacing; at least 1 because RowsInView and RowAt divide by it.
  m_lineHeight = std::max(1, fontMetrics().height() + 2);
  m_lineWidth = 0;
  // The widest line is recomputed over all lines only here, on a font or style change; AddLine
  // just widens it line by line.
  for (const QString& line : m_lines)
    m_lineWidth = std::max(m_lineWidth, TextWidth(line));
  horizontalScrollBar()->setSingleStep(2 * fontMetrics().averageCharWidth());
  UpdateScrollBars();
}

void MessageList::AddLine(const QString& line)
{
  m_lines.push_back(line);
  // Lines are only added, so the width only grows.
  m_lineWidth = std::max(m_lineWidth, TextWidth(line));
  // The new line is drawn at the next paint where it is in view; the
  // current line and the scroll follow once the lines of this turn are in.
  if (LineRect(Count() - 1).intersects(viewport()->rect()))
    viewport()->update();
  // Only the first line of a turn queues ShowNewest: 1000 lines added in one turn make one queued
  // call, one SetCurrentRow and one scroll.
  if (!m_newestPending) {
    m_newestPending = true;
    QMetaObject::invokeMethod(this, &MessageList::ShowNewest, Qt::QueuedConnection);
  }
}

void MessageList::ShowNewest()
{
  // Cleared first, so a line added in a later turn queues the next call.
  m_newestPending = false;
  SetCurrentRow(Count() - 1);  // the scroll ranges too (EnsureVisible)
}

void MessageList::SetCurrentRow(int row)
{
  // Clamped into -1 .. Count() - 1: with 10 lines, 15 becomes 9; with no lines anything becomes
  // -1.
  row = std::clamp(row, -1, Count() - 1);
  if (row != m_current) {
    const int previous = m_current;
    m_current = row;
    viewport()->update();
    // The new row's selection is added before the old row's is removed; TellClients drops either
    // side that is -1.
    TellClients(this, QAccessible::SelectionAdd, row);
    TellClients(this, QAccessible::SelectionRemove, previous);
    if (hasFocus())
      TellClients(this, QAccessible::Focus, row);
  }
  // Runs even when the row is unchanged, so the scroll ranges are refreshed and the row brought
  // back into view on every call.
  EnsureVisible(row);
}

int MessageList::RowsInView() const
{
  // Only whole rows: a 100-pixel viewport with 18-pixel lines holds 5; never below 1, so a tiny
  // viewport still pages.
  return std::max(1, viewport()->height() / m_lineHeight);
}

void MessageList::UpdateScrollBars()
{
  verticalScrollBar()->setPageStep(RowsInView());
  // The highest top row leaves the last line at the bottom: 50 lines with 5 in view give 0 .. 45.
  verticalScrollBar()->setRange(0, std::max(0, Count() - RowsInView()));
  horizontalScrollBar()->setPageStep(viewport()->width());
  // A pixel offset up to the point where the widest line's right edge meets the viewport's.
  horizontalScrollBar()->setRange(0, std::max(0, m_lineWidth - viewport()->width()));
}

void MessageList::EnsureVisible(int row)
{
  if (row < 0)
    return;
  // The ranges come first, as AddLine leaves them alone and the new value must fit them.
  UpdateScrollBars();
  QScrollBar* bar = verticalScrollBar();
  // A row above the top becomes the top; a row below the last whole row becomes the last: with 5
  // in view and top row 10, row 20 sets the top to 16.
  if (row < bar->value())
    bar->setValue(row);
  else if (row >= bar->value() + RowsInView())
    bar->setValue(row - RowsInView() + 1);
}

QRect MessageList::LineRect(int row) const
{
  // Rows above the top get negative tops; the horizontal scroll shifts every line left.
  const int top = (row - verticalScrollBar()->value()) * m_lineHeight;
  // At least as wide as the viewport, so the highlight spans the whole row even for short lines.
  return QRect(-horizontalScrollBar()->value(), top, std::max(m_lineWidth, viewport()->width()),
               m_lineHeight);
}

int MessageList::RowAt(const QPoint& point) const
{
  if (point.y() < 0)
    return -1;
  // The x coordinate is ignored: any point across the row's height picks it.
  const int row = verticalScrollBar()->value() + point.y() / m_lineHeight;
  return row < Count() ? row : -1;
}

bool MessageList::viewportEvent(QEvent* event)
{
  switch (event->type()) {
  // Paint is handled entirely here; the base class never sees it.
  case QEvent::Paint: Paint(static_cast<QPaintEvent*>(event)->rect()); return true;
  case QEvent::Resize:
    // The base class first, then the ranges, since RowsInView and the viewport width have changed.
    QAbstractScrollArea::viewportEvent(event);
    UpdateScrollBars();
    return true;
  // The press is handled and then still passed on to the base class.
  case QEvent::MouseButtonPress: Press(*static_cast<QMouseEvent*>(event)); break;
  default: break;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

bool MessageList::event(QEvent* event)
{
  switch (event->type()) {
  case QEvent::KeyPress:
    // Only the navigation keys are consumed; others go on to the base class.
    if (Key(*static_cast<QKeyEvent*>(event))) {
      event->accept();
      return true;
    }
    break;
  case QEvent::FocusIn:
  case QEvent::FocusOut:
    // Both focus changes repaint, as the focus rectangle around the current line is drawn only
    // while focused.
    viewport()->update();
    if (event->type() == QEvent::FocusIn)
      TellClients(this, QAccessible::Focus, m_current);
    break;
  case QEvent::FontChange:
  case QEvent::StyleChange:
    // Line height and widths depend on the font, so they are measured again.
    MeasureLines();
    viewport()->update();
    break;
  default: break;
  }
  return QAbstractScrollArea::event(event);
}

void MessageList::Paint(const QRect& area)
{
  QPainter painter(viewport());
  // The colour group follows the widget's state, so the highlight dims when disabled or in an
  // inactive window.
  const QPalette::ColorGroup group = !isEnabled()       ? QPalette::Disabled
                                     : isActiveWindow() ? QPalette::Active
                                                        : QPalette::Inactive;
  // Text is inset by the style's focus frame margin plus one pixel, clearing the focus rectangle.
  const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
  // The first line the area meets; none when the area lies below the last
  // line (a row of 0 would have the loop go over every line above the view).
  const int first = RowAt(QPoint(0, std::max(0, area.top())));
  if (first < 0)
    return;
  for (int row = first; row < Count(); ++row) {
    const QRect r = LineRect(row);
    // Rows past the area's bottom are not drawn, so painting costs only the rows the area meets.
    if (r.top() > area.bottom())
      break;
    const bool current = row == m_current;
    if (current)
      painter.fillRect(r, palette().brush(group, QPalette::Highlight));
    painter.setPen(palette().color(group, current ? QPalette::HighlightedText : QPalette::Text));
    painter.drawText(r.adjusted(margin, 0, -margin, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     m_lines[static_cast<std::size_t>(row)]);
    if (current && hasFocus()) {
      QStyleOptionFocusRect focus;
      focus.initFrom(this);
      focus.rect = r;
      focus.backgroundColor = palette().color(group, QPalette::Highlight);
      style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
  }
}

void MessageList::scrollContentsBy(int, int)
{
  // LineRect reads the scroll values directly, so repainting the viewport is all a scroll needs.
  viewport()->update();
}

void MessageList::Press(const QMouseEvent& event)
{
  if (event.button() != Qt::LeftButton)
    return;
  // A press below the last line finds -1 and leaves the current row unchanged.
  const int row = RowAt(event.position().toPoint());
  if (row >= 0)
    SetCurrentRow(row);
}

bool MessageList::Key(const QKeyEvent& event)
{
  const int page = RowsInView();
  // From no current row (-1): Up and Down both go to 0, PageDown to page - 1.
  int row = m_current;
  switch (event.key()) {
  case Qt::Key_Up: row = std::max(0, m_current - 1); break;
  case Qt::Key_Down: row = m_current + 1; break;
  case Qt::Key_PageUp: row = std::max(0, m_current - page); break;
  case Qt::Key_PageDown: row = m_current + page; break;
  case Qt::Key_Home: row = 0; break;
  case Qt::Key_End: row = Count() - 1; break;
  default: return false;
  }
  // Navigation keys are consumed even on an empty list, where nothing changes; moves past the end
  // stop at the last line.
  if (Count() > 0)
    SetCurrentRow(std::min(row, Count() - 1));
  return true;
}
