#pragma once

// Where the engine finds OpenGL entry points beyond OpenGL 1.1.

namespace kelpa::platform {

// The address the current context's driver gives for the name, or null. A
// non-null address does not prove the function is there: check the extension.
void* glProcAddress(const char* name);

}  // namespace kelpa::platform
