/*
 * Fills a process-wide table with the 34 ARB multitexture entry points, in order. It first reads
 * the context's extension list, as one string or name by name, and checks it for
 * GL_ARB_multitexture as a whole token. The last two slots become the two public function
 * pointers, and activeTexture calls through one only when it is non-null.
 */
#include "engine/gl_extensions.h"

#include <array>
#include <string>

#include "platform/gl_proc.h"

namespace kelpa::gl {

PFNGLACTIVETEXTUREARBPROC activeTextureARB = nullptr;
PFNGLCLIENTACTIVETEXTUREARBPROC clientActiveTextureARB = nullptr;

}  // namespace kelpa::gl

namespace kelpa {

namespace {

// The 34 names in the order they are looked up.
constexpr std::array<const char*, kMultitextureEntryPoints> kNames = {
    "glMultiTexCoord1dARB",     "glMultiTexCoord1dvARB", "glMultiTexCoord1fARB",
    "glMultiTexCoord1fvARB",    "glMultiTexCoord1iARB",  "glMultiTexCoord1ivARB",
    "glMultiTexCoord1sARB",     "glMultiTexCoord1svARB", "glMultiTexCoord2dARB",
    "glMultiTexCoord2dvARB",    "glMultiTexCoord2fARB",  "glMultiTexCoord2fvARB",
    "glMultiTexCoord2iARB",     "glMultiTexCoord2ivARB", "glMultiTexCoord2sARB",
    "glMultiTexCoord2svARB",    "glMultiTexCoord3dARB",  "glMultiTexCoord3dvARB",
    "glMultiTexCoord3fARB",     "glMultiTexCoord3fvARB", "glMultiTexCoord3iARB",
    "glMultiTexCoord3ivARB",    "glMultiTexCoord3sARB",  "glMultiTexCoord3svARB",
    "glMultiTexCoord4dARB",     "glMultiTexCoord4dvARB", "glMultiTexCoord4fARB",
    "glMultiTexCoord4fvARB",    "glMultiTexCoord4iARB",  "glMultiTexCoord4ivARB",
    "glMultiTexCoord4sARB",     "glMultiTexCoord4svARB", "glActiveTextureARB",
    "glClientActiveTextureARB",
};

// Process-wide, kept between loads: a failed load leaves the later ones as
// they were.
std::array<void*, kMultitextureEntryPoints> entryPoints{};

// The context's extension list as one space-separated string.
std::string contextExtensions() {
  if (const GLubyte* list = glGetString(GL_EXTENSIONS)) {
    return reinterpret_cast<const char*>(list);
  }
  // Core contexts list their extensions one by one.
  using GetStringi = const GLubyte* (*)(GLenum, GLuint);
  auto getStringi = reinterpret_cast<GetStringi>(platform::glProcAddress("glGetStringi"));
  std::string all;
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  // Without glGetStringi the result is empty, so hasExtension fails and no entry point is looked
  // up.
  for (GLint i = 0; getStringi != nullptr && i < count; ++i) {
    if (const GLubyte* name = getStringi(GL_EXTENSIONS, static_cast<GLuint>(i))) {
      all += reinterpret_cast<const char*>(name);
      // The trailing space ends each name, so hasExtension can match it as a whole token.
      all += ' ';
    }
  }
  return all;
}

}  // namespace

bool hasExtension(std::string_view list, std::string_view name) {
  // An empty name would be found at every position and match between any two spaces.
  if (name.empty()) return false;
  std::size_t at = 0;
  while ((at = list.find(name, at)) != std::string_view::npos) {
    const bool startsToken = at == 0 || list[at - 1] == ' ';
    const std::size_t after = at + name.size();
    const bool endsToken = after == list.size() || list[after] == ' ';
    if (startsToken && endsToken) return true;
    // Searching resumes past a partial match. For example, in "GL_ARB_multitexture_x
    // GL_ARB_multitexture" the first hit fails on the following '_', and the second hit succeeds.
    at = after;
  }
  return false;
}

bool loadGLExtensionsWith(ProcLookup lookup, std::string_view extensions) {
  const bool present = hasExtension(extensions, "GL_ARB_multitexture");
  bool all = true;
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    // Without the extension, lookup is never called: slot 0 becomes null and the loop stops at
    // once.
    void* address = present ? lookup(kNames[i]) : nullptr;
    entryPoints[i] = address;
    if (address == nullptr) {
      all = false;
      break;
    }
  }
  // After an early stop, slots 32 and 33 keep what an earlier load stored (null on the first
  // load), so these pointers can be non-null even when this returns false.
  gl::activeTextureARB = reinterpret_cast<PFNGLACTIVETEXTUREARBPROC>(entryPoints[32]);
  gl::clientActiveTextureARB = reinterpret_cast<PFNGLCLIENTACTIVETEXTUREARBPROC>(entryPoints[33]);
  return all;
}

bool loadGLExtensions() {
  return loadGLExtensionsWith(platform::glProcAddress, contextExtensions());
}

void activeTexture(GLenum unit) {
  if (gl::activeTextureARB != nullptr) gl::activeTextureARB(unit);
}

}  // namespace kelpa
