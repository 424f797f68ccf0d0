#pragma once

// The one way a run stops early after start-up (a picture that cannot be
// opened): the message goes to standard error, the entry's shutdown hook puts
// the display back and releases the audio device, and the process exits 1.

#include <string_view>

namespace kelpa {

using ShutdownHook = void (*)();

// The entry installs its clean-up here (restore the display, free the audio).
void setShutdownHook(ShutdownHook hook);

// Writes the message and a line feed to standard error, flushes standard
// output, runs the shutdown hook once, and exits with status 1.
[[noreturn]] void fatalExit(std::string_view message);

}  // namespace kelpa
