/*
 * Derives a synthetic traffic state for every link of a ModNetwork from a seed, the minute of day
 * and the active events. Compute fills a LinkLoads in order: time-of-day demand with per-minute
 * noise, capacity cuts from incidents and work zones, then detour shifts that read that demand.
 * StateUnderLoad turns each link's loads into speed, queue, density and flow. Observe perturbs a
 * state as a sensor would; Stats, ODMatrix and Paths derive network totals, zone-to-zone demand
 * and fastest routes, with values drawn from the seed's salted streams.
 */
#include "ModTraffic.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <queue>
#include <unordered_map>

#include "ModRandom.h"

namespace vlq::mod {

namespace {

constexpr double kJamDensity = 160.0;  // veh/mi/ln
constexpr double kMinSpeed = 3.0;      // mph
constexpr double kFeetPerMile = 5280.0;

// Salts of the value streams.
enum : uint64_t {
  S_BASE = 11,
  S_NOISE = 12,
  S_OBS_DENSITY = 21,
  S_OBS_SPEED = 22,
  S_OBS_FLOW = 23,
  S_OD_BASE = 31,
  S_OD_NOISE = 32,
  S_PATH_FROM = 41,
  S_PATH_TO = 42,
};

// The window is half-open, [start, end), and a non-finite bound never matches, so such an event
// never applies.
bool InWindow(float start, float end, double minute)
{
  return std::isfinite(start) && std::isfinite(end) && static_cast<double>(start) <= minute &&
         minute < static_cast<double>(end);
}

// Vehicles per hour over all lanes, with 1800 per lane when sat_flow is not positive and a floor
// of 100; e.g. 2 lanes at 1700 give 3400, and 0 lanes give 100.
double Capacity(const ModLink& l)
{
  const double sat = l.sat_flow > 0 ? l.sat_flow : 1800.0;
  return std::max(100.0, sat * l.lanes);
}

}  // namespace

// Wraps into [0, 1440): e.g. -60 s gives fmod(-1, 1440) = -1, which becomes 1439.
double MinuteOfDay(double t_sec)
{
  if (!std::isfinite(t_sec))
    return 0;
  double m = std::fmod(t_sec / 60.0, 1440.0);
  if (m < 0)
    m += 1440.0;
  return m;
}

// A 0.6 baseline plus Gaussian bumps at minutes 480, 750 and 1050; at minute 480 it is about 0.6 +
// 0.45 + 0.006 = 1.056, and the third bump adds almost nothing there.
double TrafficModel::TimeOfDay(double minute)
{
  auto bump = [minute](double centre, double width, double height) {
    const double d = (minute - centre) / width;
    return height * std::exp(-d * d);
  };
  // The sample day starts at 1:00 (Management's first cycle): its night
  // carries enough traffic for the views and charts to show it.
  return 0.6 + bump(480, 90, 0.45) + bump(750, 150, 0.15) + bump(1050, 110, 0.5);
}

namespace {

// What the events do to each link at one minute, beside its demand.
struct LinkLoads
{
  explicit LinkLoads(std::size_t n)
      : demand(n), cap_factor(n, 1.0), delta(n, 0.0), speed_cap(n, 0.0), discharge(n, 0.0)
  {}
  std::vector<double> demand;      // veh/h
  std::vector<double> cap_factor;  // share of the capacity left
  std::vector<double> delta;       // veh/h detoured onto (+) or away from (-) the link
  std::vector<double> speed_cap;   // mph, 0 for none
  std::vector<double> discharge;   // veh/h per lane, 0 for none
};

// Every link's demand: its share of its capacity under the time of day,
// with a few percent of noise that changes each minute.
void AddDemand(const ModNetwork& net, uint64_t seed, double minute, LinkLoads& loads)
{
  // The noise is keyed by the whole minute, so it holds for a minute and then changes; the base
  // share is keyed only by link index and stays fixed.
  const uint64_t step = static_cast<uint64_t>(minute);
  const double tod = TrafficModel::TimeOfDay(minute);
  for (std::size_t k = 0; k < net.links.size(); ++k) {
    const double base = 0.30 + 0.50 * Unit(seed, S_BASE, k);
    const double noise = 1.0 + 0.03 * Signed(seed, S_NOISE, k, step);
    loads.demand[k] = base * tod * noise * Capacity(net.links[k]);
  }
}

void ApplyIncidents(const ModNetwork& net, const std::vector<IncidentMsgArg>& incidents, double minute,
                    LinkLoads& loads)
{
  for (const IncidentMsgArg& e : incidents) {
    // Events whose node pair is not a link of the network are skipped.
    const int k = net.FindLink(e.from_node, e.to_node);
    if (k < 0 || !InWindow(e.start, e.end, minute))
      continue;
    // Several incidents multiply: two of severity 0.5 leave 0.25 of the capacity. The clamp keeps
    // each factor within [0, 1].
    loads.cap_factor[static_cast<std::size_t>(k)] *=
        1.0 - std::clamp(static_cast<double>(e.severity), 0.0, 1.0);
  }
}

// A work zone takes capacity and may lower the speed limit and the
// discharge rate (the lowest of several zones holds).
void ApplyWorkZones(const ModNetwork& net, const std::vector<WorkZoneMsgArg>& workzones, double minute,
                    LinkLoads& loads)
{
  for (const WorkZoneMsgArg& e : workzones) {
    const int k = net.FindLink(e.from_node, e.to_node);
    if (k < 0 || !InWindow(e.start, e.end, minute))
      continue;
    const std::size_t i = static_cast<std::size_t>(k);
    loads.cap_factor[i] *= 1.0 - std::clamp(static_cast<double>(e.capacity_reduction), 0.0, 1.0);
    // A speed_cap of 0 means no cap, so the first positive limit is taken as is and later ones can
    // only lower it.
    if (e.speed_limit > 0)
      loads.speed_cap[i] =
          loads.speed_cap[i] > 0 ? std::min<double>(loads.speed_cap[i], e.speed_limit) : e.speed_limit;
    if (e.discharge_rate > 0)
      loads.discharge[i] =
          loads.discharge[i] > 0 ? std::min<double>(loads.discharge[i], e.discharge_rate) : e.discharge_rate;
  }
}

// The links of a detour's sub-path that the network has.
std::vector<int> DetourLinks(const ModNetwork& net, const VMSMsgArg& e, int nodes)
{
  std::vector<int> detour;
  // Links are looked up for each consecutive pair of the first `nodes` path entries; pairs that
  // are not links are dropped, so the result may have gaps.
  for (int i = 0; i + 1 < nodes; ++i) {
    const int d = net.FindLink(e.path[i], e.path[i + 1]);
    if (d >= 0)
      detour.push_back(d);
  }
  return detour;
}

// Detours: part of the VMS link's traffic leaves its downstream node by
// the detour instead of the other ways out.
void ApplyDetours(const ModNetwork& net, const std::vector<VMSMsgArg>& signs, double minute, LinkLoads& loads)
{
  for (const VMSMsgArg& e : signs) {
    const int nodes = VMSDetourNodeCount(e);
    if (nodes < 2 || !InWindow(e.start, e.end, minute))
      continue;
    const int k = net.FindLink(e.from_node, e.to_node);
    if (k < 0)
      continue;
    // Reads the sign link's base demand only, not deltas added by earlier signs; e.g. 800 veh/h
    // with type 2 diverts 400.
    const double diverted = (e.type == 2 ? 0.5 : 0.25) * loads.demand[static_cast<std::size_t>(k)];
    const std::vector<int> detour = DetourLinks(net, e, nodes);
    if (detour.empty())
      continue;
    for (int d : detour)
      loads.delta[static_cast<std::size_t>(d)] += diverted;
    std::vector<int> others;
    // The diverted volume is taken evenly from the node's other exits, excluding the detour's
    // first link and the U-turn back to from_node. E.g. 400 veh/h over 2 exits takes 200 from
    // each; with no exits nothing is taken.
    for (int o : net.OutLinks(e.to_node)) {
      if (o == detour.front() || net.links[static_cast<std::size_t>(o)].to == e.from_node)
        continue;
      others.push_back(o);
    }
    for (int o : others)
      loads.delta[static_cast<std::size_t>(o)] -= diverted / static_cast<double>(others.size());
  }
}

// Link k's state under its loads: the speed falls with the demand over the
// capacity left, and a queue builds past nine tenths of it.
LinkState StateUnderLoad(const ModLink& l, const LinkLoads& loads, std::size_t k)
{
  // The share left is floored at 0.05, so even a full closure keeps a positive capacity and the
  // ratio x stays finite.
  double cap = Capacity(l) * std::max(0.05, loads.cap_factor[k]);
  if (loads.discharge[k] > 0)
    cap = std::min(cap, loads.discharge[k] * l.lanes);
  double vf = l.speed_limit > 0 ? l.speed_limit : 30.0;
  if (loads.speed_cap[k] > 0)
    vf = std::min(vf, loads.speed_cap[k]);
  vf = std::max(vf, kMinSpeed);
  // Negative deltas from detours can take demand below zero; it is clamped to 0.
  const double d = std::max(0.0, loads.demand[k] + loads.delta[k]);
  const double x = d / cap;
  double v, queue;
  // For x = 0.95 the speed is vf × (1 − 0.45 × 0.8145) ≈ 0.63 vf and the queue is 0.025. For x = 2
  // the speed is 0.55 vf / 2.83 ≈ 0.19 vf and the queue is min(1, 1.2) = 1.
  if (x <= 1.0) {
    v = vf * (1.0 - 0.45 * x * x * x * x);
    queue = x > 0.9 ? (x - 0.9) * 0.5 : 0.0;
  } else {
    v = vf * 0.55 / std::pow(x, 1.5);
    queue = std::min(1.0, (x - 1.0) * 1.2);
  }
  v = std::max(v, kMinSpeed);
  // Flow served cannot exceed capacity. Moving density is flow over speed per lane (veh/mi/ln),
  // and it is blended toward jam density by the queue share, capped at 160.
  const double q = std::min(d, cap);
  const double moving = q / (v * l.lanes);
  LinkState s;
  s.density = static_cast<float>(std::min(kJamDensity, (1.0 - queue) * moving + queue * kJamDensity));
  s.speed = static_cast<float>(v);
  s.queue = static_cast<float>(queue);
  s.flow = static_cast<float>(q);
  return s;
}

}  // namespace

void TrafficModel::Compute(double t_sec, const EventSet& events, std::vector<LinkState>& out) const
{
  // With no network or no links, out ends empty.
  const std::size_t n = m_net ? m_net->links.size() : 0;
  out.assign(n, LinkState());
  if (n == 0)
    return;
  const double minute = MinuteOfDay(t_sec);
  LinkLoads loads(n);
  // Demand must come first because ApplyDetours reads it. Incidents and work zones only multiply
  // cap_factor, so their order between themselves does not change the result.
  AddDemand(*m_net, m_seed, minute, loads);
  ApplyIncidents(*m_net, events.incidents, minute, loads);
  ApplyWorkZones(*m_net, events.workzones, minute, loads);
  ApplyDetours(*m_net, events.vms, minute, loads);
  for (std::size_t k = 0; k < n; ++k)
    out[k] = StateUnderLoad(m_net->links[k], loads, k);
}

LinkState TrafficModel::Observe(const LinkState& s, int link, double t_sec) const
{
  // Each of density, speed and flow gets its own salted noise keyed by link and whole minute, with
  // amplitude 0.08, floored at 0.1. The queue is copied unchanged.
  const uint64_t step = static_cast<uint64_t>(MinuteOfDay(t_sec));
  const uint64_t k = static_cast<uint64_t>(link);
  LinkState o = s;
  o.density =
      std::max(0.1f, static_cast<float>(s.density * (1.0 + 0.08 * Signed(m_seed, S_OBS_DENSITY, k, step))));
  o.speed = std::max(0.1f, static_cast<float>(s.speed * (1.0 + 0.08 * Signed(m_seed, S_OBS_SPEED, k, step))));
  o.flow = std::max(0.1f, static_cast<float>(s.flow * (1.0 + 0.08 * Signed(m_seed, S_OBS_FLOW, k, step))));
  return o;
}

NetStats TrafficModel::Stats(const std::vector<LinkState>& states) const
{
  NetStats st;
  // Returns the default NetStats unless there is exactly one state per network link.
  if (!m_net || states.empty() || states.size() != m_net->links.size())
    return st;
  double cars = 0, den = 0, spd = 0, queue = 0;
  for (std::size_t k = 0; k < states.size(); ++k) {
    const ModLink& l = m_net->links[k];
    // Vehicles are density × lanes × length in miles; e.g. 40 veh/mi/ln on 2 lanes over 2640 ft
    // gives 40.
    cars += states[k].density * l.lanes * (l.length_ft / kFeetPerMile);
    den += states[k].density;
    spd += states[k].speed;
    queue += states[k].queue;
  }
  const double n = static_cast<double>(states.size());
  // Capped at 2e9 before rounding so that the int conversion stays in range.
  st.numcars = static_cast<int>(std::lround(std::min(cars, 2e9)));
  st.avg_density = static_cast<float>(den / n);
  st.avg_speed = static_cast<float>(spd / n);
  st.avg_stops = static_cast<float>(0.2 + 3.0 * queue / n + 0.01 * den / n);
  return st;
}

void TrafficModel::ODMatrix(double t_sec, int zones, std::vector<float>& out) const
{
  const int z = std::max(0, zones);
  out.assign(static_cast<std::size_t>(z) * static_cast<std::size_t>(z), 0.0f);
  const double minute = MinuteOfDay(t_sec);
  const double tod = TimeOfDay(minute);
  // The noise is keyed by 5-minute slot, so the matrix changes every five minutes.
  const uint64_t slot = static_cast<uint64_t>(minute / 5.0);
  for (int i = 0; i < z; ++i) {
    for (int j = 0; j < z; ++j) {
      if (i == j)
        continue;
      const uint64_t pair = static_cast<uint64_t>(i) * 1000 + static_cast<uint64_t>(j);
      const double base = 2.0 + 18.0 * Unit(m_seed, S_OD_BASE, pair);
      const double noise = 1.0 + 0.05 * Signed(m_seed, S_OD_NOISE, pair, slot);
      // The entry for origin i and destination j is stored at row j, column i. The diagonal stays
      // 0.
      out[static_cast<std::size_t>(j) * static_cast<std::size_t>(z) + static_cast<std::size_t>(i)] =
          static_cast<float>(base * tod * noise);
    }
  }
}

std::vector<PredictedPath> TrafficModel::Paths(const std::vector<LinkState>& states, int count) const
{
  std::vector<PredictedPath> paths;
  if (!m_net || count <= 0 || states.size() != m_net->links.size() || m_net->node_numbers.size() < 2)
    return paths;
  const std::size_t nodes = m_net->node_numbers.size();
  // Maps node numbers to positions 0..nodes-1, which index dist and via.
  std::unordered_map<int, std::size_t> index;
  index.reserve(nodes);
  for (std::size_t i = 0; i < nodes; ++i)
    index.emplace(m_net->node_numbers[i], i);

  // Length in miles over speed in mph, times 60; e.g. 2640 ft at 30 mph gives 1 minute. The
  // kMinSpeed floor keeps a stopped link finite.
  auto travel_minutes = [&](std::size_t k) {
    const double v = std::max<double>(states[k].speed, kMinSpeed);
    return (m_net->links[k].length_ft / kFeetPerMile) / v * 60.0;
  };

  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> dist(nodes);
  std::vector<int> via(nodes);
  // At most 4 × count attempts are made. Attempts where a equals b, or where b cannot be reached,
  // are dropped, so fewer than count paths may come back.
  for (int attempt = 0; attempt < count * 4 && static_cast<int>(paths.size()) < count; ++attempt) {
    const std::size_t a = Hash(m_seed, S_PATH_FROM, static_cast<uint64_t>(attempt)) % nodes;
    const std::size_t b = Hash(m_seed, S_PATH_TO, static_cast<uint64_t>(attempt)) % nodes;
    if (a == b)
      continue;
    std::fill(dist.begin(), dist.end(), inf);
    std::fill(via.begin(), via.end(), -1);
    using Item = std::pair<double, std::size_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    dist[a] = 0;
    open.push({0.0, a});
    while (!open.empty()) {
      const auto [d, u] = open.top();
      open.pop();
      // A popped entry whose distance is larger than the best known one is stale and is skipped.
      if (d > dist[u])
        continue;
      // Once b is popped its distance is final, so the search stops there.
      if (u == b)
        break;
      for (int k : m_net->OutLinks(m_net->node_numbers[u])) {
        auto it = index.find(m_net->links[static_cast<std::size_t>(k)].to);
        if (it == index.end())
          continue;
        const double nd = d + travel_minutes(static_cast<std::size_t>(k));
        if (nd < dist[it->second]) {
          dist[it->second] = nd;
          via[it->second] = k;
          open.push({nd, it->second});
        }
      }
    }
    if (!std::isfinite(dist[b]))
      continue;
    PredictedPath p;
    p.travel_time = dist[b];
    // Follows the via links back from b to a through each link's from node, then reverses the list
    // into travel order.
    for (std::size_t u = b;;) {
      p.nodes.push_back(m_net->node_numbers[u]);
      if (u == a)
        break;
      const int k = via[u];
      u = index.at(m_net->links[static_cast<std::size_t>(k)].from);
    }
    std::reverse(p.nodes.begin(), p.nodes.end());
    paths.push_back(std::move(p));
  }
  return paths;
}

}  // namespace vlq::mod
