/*
 * Keeps the single shutdown hook and ends the process on a fatal error.
 */
#include "framework/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace kelpa {

namespace {
ShutdownHook shutdownHook = nullptr;
}

void setShutdownHook(ShutdownHook hook) { shutdownHook = hook; }

void fatalExit(std::string_view message) {
  std::fflush(stdout);
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fputc('\n', stderr);
  if (ShutdownHook hook = shutdownHook) {
    // Cleared before the call, so a fatalExit made from inside the hook exits without running it
    // again.
    shutdownHook = nullptr;
    hook();
  }
  std::exit(1);
}

}  // namespace kelpa
