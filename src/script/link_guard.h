#pragma once

// Keeps the effect tree drawable: refuses a link that would make a node its own
// ancestor (drawing would never end), or one that would make some node draw
// more than kMaxDraws effects per frame (repeated links multiply: a chain of 64
// nodes each linked twice to the next would draw 2^63 times).

#include <cstdint>
#include <memory>

namespace kelpa {

class LinkGuard {
 public:
  static constexpr int kNodes = 128;                    // node slots of the script
  static constexpr std::uint64_t kMaxDraws = 1u << 20;  // per node and frame
  enum class Verdict { Accept, Cycle, TooManyDraws };

  LinkGuard();

  // Whether linking the node in slot child under the node in slot parent is
  // allowed. Records nothing.
  Verdict check(int child, int parent) const;
  // Records an accepted link.
  void record(int child, int parent);

  // How many times node a draws node b per frame when every window is open
  // (1 for a itself).
  std::uint64_t paths(int a, int b) const { return paths_[index(a, b)]; }
  // How many effects node a draws per frame when every window is open.
  std::uint64_t draws(int a) const { return draws_[a]; }

 private:
  static size_t index(int a, int b) { return static_cast<size_t>(a) * kNodes + b; }

  std::unique_ptr<std::uint64_t[]> paths_;  // kNodes x kNodes, row = ancestor
  std::unique_ptr<std::uint64_t[]> draws_;  // kNodes
};

}  // namespace kelpa
