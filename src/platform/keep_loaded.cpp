/*
 * Under AddressSanitizer, pins the libraries SDL and Mesa load at run time by opening them with
 * RTLD_NODELETE. It then does the same for the software DRI drivers in each directory named by
 * LIBGL_DRIVERS_PATH and beside libEGL_mesa. Without the sanitizer, keepDriversLoaded is empty.
 * With it, call_once does the work once however often it is called.
 */
#include "platform/keep_loaded.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <mutex>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define KELPA_KEEP_DRIVERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELPA_KEEP_DRIVERS 1
#endif
#endif

namespace kelpa::platform {

#if defined(KELPA_KEEP_DRIVERS)

namespace {

// A library that is not installed makes dlopen return null, which is ignored. One that loads stays
// mapped for the life of the process.
void* keep(const char* name) { return dlopen(name, RTLD_LAZY | RTLD_NODELETE); }

void keepAll() {
  static const char* const libraries[] = {
      "libEGL.so.1",          "libEGL_mesa.so.0",
      "libGL.so.1",           "libGLX.so.0",
      "libGLX_mesa.so.0",     "libGLdispatch.so.0",
      "libglapi.so.0",        "libgbm.so.1",
      "libX11.so.6",          "libX11-xcb.so.1",
      "libXext.so.6",         "libXcursor.so.1",
      "libXi.so.6",           "libXrandr.so.2",
      "libXss.so.1",          "libXfixes.so.3",
      "libxkbcommon.so.0",    "libwayland-client.so.0",
      "libwayland-egl.so.1",  "libwayland-cursor.so.0",
      "libdecor-0.so.0",      "libdbus-1.so.3",
      "libasound.so.2",       "libpulse.so.0",
      "libpulse-simple.so.0", "libpipewire-0.3.so.0",
      "libjack.so.0",
  };
  for (const char* name : libraries) keep(name);
  // The DRI drivers live in a "dri" directory beside Mesa's EGL library,
  // unless the environment points elsewhere.
  std::string directories;
  if (const char* path = std::getenv("LIBGL_DRIVERS_PATH")) directories = path;
  // RTLD_NOLOAD only finds the copy already opened by the list above. The dlclose drops just this
  // extra reference.
  if (void* egl = dlopen("libEGL_mesa.so.0", RTLD_LAZY | RTLD_NOLOAD)) {
    char origin[4096] = {};
    if (dlinfo(egl, RTLD_DI_ORIGIN, origin) == 0) {
      directories += std::string(directories.empty() ? "" : ":") + origin + "/dri";
    }
    dlclose(egl);
  }
  // Splits on colons. For "/x:/y" the pieces are "/x" and "/y", then start becomes 6, past size 5,
  // and the loop ends. Empty pieces are skipped, including the single empty piece of an empty
  // list.
  std::size_t start = 0;
  while (start <= directories.size()) {
    std::size_t end = directories.find(':', start);
    if (end == std::string::npos) end = directories.size();
    const std::string directory = directories.substr(start, end - start);
    if (!directory.empty()) {
      for (const char* driver : {"swrast_dri.so", "kms_swrast_dri.so"}) {
        keep((directory + "/" + driver).c_str());
      }
    }
    start = end + 1;
  }
}

}  // namespace

void keepDriversLoaded() {
  static std::once_flag once;
  std::call_once(once, keepAll);
}

#else

void keepDriversLoaded() {}

#endif

}  // namespace kelpa::platform
