/*
 * Gives simulated services a timeline, seeded randomness and call counts. An action is queued
 * under its due time and an id, then handed out by PopDue for the caller to run. Random draws all
 * advance one engine, so their order decides a run. The counters share a mutex between the
 * counting threads and the Reader.
 */
#include "platform/services/ads/ad_simulation.h"

#include <cmath>

namespace ws {

// At now = 1e17 neighbouring doubles lie 16 apart, so a delay of 1 rounds away and the next
// double, 1e17 + 16, is returned instead.
double Later(double now, double delay) {
    const double due = now + delay;
    return delay > 0 && !(due > now) ? std::nextafter(now, HUGE_VAL) : due;
}

// Ids only grow, so among equal due times the lower id, added earlier, sorts first.
uint64_t SimTimeline::At(double due, Action action) {
    const uint64_t id = next_++;
    actions_.emplace(Key{due, id}, std::move(action));
    dueOf_.emplace(id, due);
    return id;
}

// An id that already ran or was cancelled is ignored.
void SimTimeline::Cancel(uint64_t id) {
    auto it = dueOf_.find(id);
    if (it == dueOf_.end()) return;
    actions_.erase(Key{it->second, id});
    dueOf_.erase(it);
}

bool SimTimeline::PopDue(double now, Action& out) {
    if (actions_.empty() || actions_.begin()->first.first > now) return false;
    auto first = actions_.begin();
    out = std::move(first->second);
    // The id is read from the map node, so this must come before the node is erased.
    dueOf_.erase(first->first.second);
    actions_.erase(first);
    return true;
}

void SimTimeline::Clear() {
    actions_.clear();
    dueOf_.clear();
}

// Our own arithmetic on the raw engine output, so a seed gives the same run with any standard
// library (the distributions' algorithms are left to each library).
double SimRandom::Unit() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }

// An empty range returns min without a draw, which leaves later results of the seed unchanged.
double SimRandom::Uniform(double min, double max) { return max <= min ? min : min + (max - min) * Unit(); }

bool SimRandom::Chance(double probability) {
    if (probability <= 0) return false;
    if (probability >= 1) return true;
    return Unit() < probability;
}

int SimRandom::Index(int count) { return count <= 1 ? 0 : static_cast<int>(Unit() * count); }

std::string SimRandom::HexId(int digits) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(static_cast<size_t>(digits), '0');
    for (char& c : out) c = kHex[engine_() & 0xF];
    return out;
}

// --- what the game asked for ---

namespace {
// Callers hold the mutex. A string is built only for a unit's first call.
void Count(std::map<std::string, int, std::less<>>& counts, std::string_view unitId) {
    auto it = counts.find(unitId);
    if (it == counts.end()) it = counts.emplace(std::string(unitId), 0).first;
    ++it->second;
}
int CountOf(const std::map<std::string, int, std::less<>>& counts, std::string_view unitId) {
    auto it = counts.find(unitId);
    return it == counts.end() ? 0 : it->second;
}
}  // namespace

void CallCounts::CountInitialize() {
    std::lock_guard lock(mutex_);
    ++initialize_;
}

void CallCounts::CountLoad(std::string_view unitId) {
    std::lock_guard lock(mutex_);
    Count(loads_, unitId);
}

void CallCounts::CountShow(std::string_view unitId) {
    std::lock_guard lock(mutex_);
    Count(shows_, unitId);
}

int CallCounts::Reader::initializeCalls() const {
    std::lock_guard lock(counts_.mutex_);
    return counts_.initialize_;
}

int CallCounts::Reader::loadCalls(std::string_view unitId) const {
    std::lock_guard lock(counts_.mutex_);
    return CountOf(counts_.loads_, unitId);
}

int CallCounts::Reader::showCalls(std::string_view unitId) const {
    std::lock_guard lock(counts_.mutex_);
    return CountOf(counts_.shows_, unitId);
}

}  // namespace ws
