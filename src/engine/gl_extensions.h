#pragma once

// The ARB multitexture entry points. A name counts as found only when the
// context lists GL_ARB_multitexture (whole token) and its address is non-null.

#include <GL/gl.h>
#include <GL/glext.h>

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

}  // namespace kelpa
