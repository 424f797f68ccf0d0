#pragma once

#include <cstdint>
#include <string>

namespace kelpa::capture {

// Writes an 8-bit RGB picture, top row first, 3 bytes per pixel. False, with
// the reason in error, when the file cannot be written.
bool writePng(const std::string& path, int width, int height, const std::uint8_t* rgb,
              std::string& error);

}  // namespace kelpa::capture
