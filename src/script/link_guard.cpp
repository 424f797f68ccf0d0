#include "script/link_guard.h"

namespace kelpa {

LinkGuard::LinkGuard()
    : paths_(new std::uint64_t[kNodes * kNodes]()), draws_(new std::uint64_t[kNodes]) {
  for (int a = 0; a < kNodes; ++a) {
    paths_[index(a, a)] = 1;
    draws_[a] = 1;
  }
}

LinkGuard::Verdict LinkGuard::check(int child, int parent) const {
  if (paths(child, parent) != 0) return Verdict::Cycle;  // also child == parent
  // Each node above the parent (and the parent itself) draws the child's
  // whole subtree once more for every way it reaches the parent.
  for (int a = 0; a < kNodes; ++a) {
    const std::uint64_t ways = paths(a, parent);
    if (ways != 0 && draws_[a] + ways * draws_[child] > kMaxDraws) return Verdict::TooManyDraws;
  }
  return Verdict::Accept;
}

void LinkGuard::record(int child, int parent) {
  // Counts stay at most kMaxDraws, so the products cannot overflow. Neither
  // paths(a, parent) nor the child's row changes here: the child does not
  // reach the parent.
  for (int a = 0; a < kNodes; ++a) {
    const std::uint64_t ways = paths(a, parent);
    if (ways == 0) continue;
    for (int b = 0; b < kNodes; ++b) {
      const std::uint64_t below = paths(child, b);
      if (below != 0) paths_[index(a, b)] += ways * below;
    }
    draws_[a] += ways * draws_[child];
  }
}

}  // namespace kelpa
