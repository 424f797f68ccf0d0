#pragma once

// Named, closed-form paths for flat pictures in the layer effect's square
// coordinates (the screen spans -1 to 1 on both axes).

#include <string>
#include <string_view>
#include <vector>

#include "engine/vec.h"

namespace kelpa {

// Stateless: the centre and the full size of a picture at a time in seconds.
class Motion {
 public:
  virtual ~Motion() = default;
  virtual Vec2 position(float time) const = 0;
  virtual Vec2 size(float time) const = 0;
};

// The ten motions by name, in registration (and search) order. The motions
// themselves live for the whole run; the list only points at them.
class MotionList {
 public:
  // Adds the ten motions, printing "added motion called %s\n" for each.
  MotionList();

  // Appends the pair unless the name is taken ("du \xE4r dum i huvet!!!\n").
  void addMotion(const Motion* motion, std::string name);

  // Prints "comparing %s to %s\n" per entry tried; null when none matches.
  const Motion* findMotion(std::string_view name) const;

 private:
  struct Entry {
    const Motion* motion;
    std::string name;
  };
  std::vector<Entry> entries_;
};

}  // namespace kelpa
