// message_list_bench: the control panel's message list as a long run fills
// it, with accessibility off and on. With accessibility on, a client reads
// the object of every accessibility event (its name, role and state) as a
// screen reader does, so that Qt builds the accessible interface of each
// line the events name (see AccessibilityClient.h).
//
//   message_list_bench [--lines N] [--rounds R]
//
// For each case the panel (offscreen unless a display is given, at its
// size in a 1000-pixel-high frame) is filled to its count of listed lines
// in turns of the event loop of 50 lines each, the last line selected at
// each turn as in a run; then R rounds (default 9) of 200 lines are
// appended, one line per turn of the event loop, each turn with its
// repaint, after one round that is not counted. The figure is the median
// over the rounds of the window thread's CPU time per appended line, at 100
// lines listed and at N (default 100,000). The goal: a line costs at N
// listed at most twice what it costs at 100, accessibility off and on.
// Under xcb with the bridge to the accessibility bus on from the start (see
// AccessibilityClient.h), the first case is the bridge's, shown as
// "bridge", not "off". The run fails (status 1, with the reason) when
// accessibility cannot be turned on, when no accessibility event was read
// with it on, when the list does not hold every line appended, or when a
// turn was not repainted.
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AccessibilityClient.h"
#include "BenchSupport.h"
#include "CComponentView.h"
#include "PaintCounter.h"

namespace {

constexpr int kSmall = 100;
constexpr int kFillPerTurn = 50;
constexpr int kLinesPerRound = 200;
const vlq::bench::Goal kGoal{2.0, "x", vlq::bench::Goal::kAtMost, 0, "ratio"};

int Fail(const std::string& why)
{
  std::fprintf(stderr, "message_list_bench: FAILED: %s\n", why.c_str());
  return 1;
}

// A line as the handler writes them, numbered.
std::string Line(long long n)
{
  return "NOWSIM Time: 07:" + std::to_string(10 + n % 50) + "  cycle " + std::to_string(n) + " ended";
}

// One turn of the event loop after a new line: what the line set off
// (the newest line selected and scrolled to), then the repaint it asked for.
void Turn()
{
  QApplication::processEvents();
  QApplication::processEvents();
}

struct Figure
{
  double perLineUs = 0;      // median of the rounds
  double eventsPerLine = 0;  // accessibility events read per appended line
  std::string failure;       // "" when measured
};

Figure Measure(long long listed, int rounds, AccessibilityClient* client)
{
  Figure f;
  CComponentView panel;
  panel.resize(panel.FormWidth(), 1000);
  panel.show();
  QApplication::processEvents();
  auto* list = panel.findChild<QAbstractScrollArea*>("messageList");
  if (!list) {
    f.failure = "the control panel has no message list";
    return f;
  }
  long long n = panel.MessageCount();
  while (n < listed) {
    for (int i = 0; i < kFillPerTurn && n < listed; ++i)
      panel.AddMessage(Line(n++));
    QApplication::processEvents();
  }
  PaintCounter paints;
  list->viewport()->installEventFilter(&paints);
  if (client)
    client->Reset();
  std::vector<double> perLine;
  // The first round warms the caches of the paint and is not counted.
  for (int r = -1; r < rounds; ++r) {
    const double t0 = vlq::bench::ThreadCpuMs();
    for (int i = 0; i < kLinesPerRound; ++i) {
      panel.AddMessage(Line(n++));
      Turn();
    }
    if (r >= 0)
      perLine.push_back((vlq::bench::ThreadCpuMs() - t0) * 1000.0 / kLinesPerRound);
  }
  const long long appended = static_cast<long long>(rounds + 1) * kLinesPerRound;
  if (panel.MessageCount() != n)
    f.failure = "the list holds " + vlq::bench::Grouped(panel.MessageCount()) + " lines of the " +
                vlq::bench::Grouped(n) + " appended";
  else if (paints.paints < appended)
    f.failure = "the list was repainted " + std::to_string(paints.paints) + " times in " +
                std::to_string(appended) + " turns; the figures are not of the repaint";
  else if (client && client->Events() == 0)
    f.failure = "no accessibility event was read with accessibility on";
  std::sort(perLine.begin(), perLine.end());
  f.perLineUs = perLine[perLine.size() / 2];
  if (client)
    f.eventsPerLine = static_cast<double>(client->Events()) / static_cast<double>(appended);
  return f;
}

}  // namespace

int main(int argc, char** argv)
{
  long long lines = 100000;
  int rounds = 9;
  for (int i = 1; i < argc; i += 2) {
    long long v = 0;
    if (i + 1 < argc && std::strcmp(argv[i], "--lines") == 0 &&
        vlq::bench::ParseInteger(argv[i + 1], kSmall, 10000000, v)) {
      lines = v;
    } else if (i + 1 < argc && std::strcmp(argv[i], "--rounds") == 0 &&
               vlq::bench::ParseInteger(argv[i + 1], 1, 1000, v)) {
      rounds = static_cast<int>(v);
    } else {
      std::fprintf(stderr, "usage: message_list_bench [--lines N] [--rounds R]  (N at least %d)\n", kSmall);
      return 2;
    }
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qt(argc, argv);

  std::printf("message list: %d rounds of %d lines, one line per turn of the event loop; load average %s\n",
              rounds, kLinesPerRound, vlq::bench::LoadAverage(3).c_str());
  std::printf("  accessibility     listed   us per line   events per line\n");
  int missed = 0;
  for (const bool on : {false, true}) {
    std::optional<AccessibilityClient> client;
    if (on) {
      client.emplace();
      if (!client->Active())
        return Fail("accessibility could not be turned on");
    }
    const char* label = on ? "on" : "off";
    Figure at[2];
    const long long sizes[2] = {kSmall, lines};
    for (int k = 0; k < 2; ++k) {
      at[k] = Measure(sizes[k], rounds, on ? &*client : nullptr);
      // A platform's bridge to the accessibility bus comes on while the
      // first list fills: its events are then in the first case's figures.
      if (!on && QAccessible::isActive())
        label = "bridge";
      if (!at[k].failure.empty())
        return Fail(std::string("accessibility ") + label + ", " + vlq::bench::Grouped(sizes[k]) +
                    " lines listed: " + at[k].failure);
      std::printf("  %-13s %10s %13.1f", label, vlq::bench::Grouped(sizes[k]).c_str(), at[k].perLineUs);
      if (on)
        std::printf(" %17.1f", at[k].eventsPerLine);
      else
        std::printf(" %17s", "-");
      if (k == 1) {
        const double ratio = at[0].perLineUs > 0 ? at[1].perLineUs / at[0].perLineUs : 0;
        std::printf("   %.2f x the cost at %d: %s", ratio, kSmall, vlq::bench::Verdict(kGoal, ratio).c_str());
        if (at[0].perLineUs <= 0)
          return Fail("no time was measured at " + std::to_string(kSmall) + " lines");
        if (!vlq::bench::Met(kGoal, ratio))
          ++missed;
      }
      std::printf("\n");
    }
  }
  if (missed > 0)
    std::printf("%d figure(s) MISSED their goal\n", missed);
  else
    std::printf("every figure within its goal\n");
  return 0;
}
