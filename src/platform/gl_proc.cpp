/*
 * Looks up OpenGL entry points through SDL for the current context.
 */
#include "platform/gl_proc.h"

#include <SDL.h>

namespace kelpa::platform {

void* glProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

}  // namespace kelpa::platform
