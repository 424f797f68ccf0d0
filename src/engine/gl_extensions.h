#pragma once

// The ARB multitexture entry points. A name counts as found only when the
// context lists GL_ARB_multitexture (whole token) and its address is non-null.

#include <GL/gl.h>
#include <GL/glext.h>

#include <string_view>

namespace kelpa::gl {

// Null until loadGLExtensions() has found it. Call only with GL_TEXTURE0_ARB
// or GL_TEXTURE1_ARB.
extern PFNGLACTIVETEXTUREARBPROC activeTextureARB;
extern PFNGLCLIENTACTIVETEXTUREARBPROC clientActiveTextureARB;

}  // namespace kelpa::gl

namespace kelpa {

// Looks up the 34 names in order and stops at the first one missing. True when
// all were found. Needs a current GL context.
bool loadGLExtensions();

// Makes the unit active when the entry point was found; does nothing otherwise.
void activeTexture(GLenum unit);

constexpr int kMultitextureEntryPoints = 34;

// True when the space-separated list holds the name as a whole token.
bool hasExtension(std::string_view list, std::string_view name);

// loadGLExtensions with the address lookup and the extension list given, so
// that a driver without some entry point can be played through.
using ProcLookup = void* (*)(const char* name);
bool loadGLExtensionsWith(ProcLookup lookup, std::string_view extensions);

}  // namespace kelpa
