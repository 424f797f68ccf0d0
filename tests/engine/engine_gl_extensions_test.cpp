// Loading the ARB multitexture entry points.
#include <GL/gl.h>
#include <GL/glext.h>

#include <string>
#include <vector>

#include "engine/gl_extensions.h"
#include "support/gl_test.h"

namespace kelpa::test {
namespace {

TEST(ExtensionList, MatchesWholeTokensOnly) {
  const struct {
    const char* list;
    bool found;
  } cases[] = {
      {"GL_ARB_multitexture", true},
      {"GL_EXT_a GL_ARB_multitexture GL_EXT_b", true},
      {"GL_EXT_a GL_ARB_multitexture", true},
      {"GL_ARB_multitexture_extra GL_EXT_b", false},
      {"GL_XARB_multitexture", false},
      {"GL_ARB_multitexture_extra GL_ARB_multitexture", true},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hasExtension(c.list, "GL_ARB_multitexture"), c.found) << c.list;
  }
}

// A driver lacking one name: the names before it are looked up in order,
// none after it; it is null, the later ones keep what they held.
std::vector<std::string> asked;
std::string missingName;
int fakeTarget = 0;
void* fakeLookup(const char* name) {
  asked.emplace_back(name);
  return missingName == name ? nullptr : static_cast<void*>(&fakeTarget);
}

using Extensions = GlTest;

TEST_F(Extensions, LoadsAllFromMesaAndStopsAtFirstMissing) {
  ASSERT_TRUE(loadGLExtensions());
  ASSERT_NE(gl::activeTextureARB, nullptr);
  ASSERT_NE(gl::clientActiveTextureARB, nullptr);
  activeTexture(GL_TEXTURE1_ARB);
  GLint unit = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &unit);
  EXPECT_EQ(unit, GL_TEXTURE1_ARB);
  activeTexture(GL_TEXTURE0_ARB);
  const auto realActive = gl::activeTextureARB;

  const std::string all = "GL_EXT_x GL_ARB_multitexture";
  asked.clear();
  missingName = "glClientActiveTextureARB";
  EXPECT_FALSE(loadGLExtensionsWith(fakeLookup, all));
  EXPECT_EQ(asked.size(), 34u);
  EXPECT_EQ(asked.front(), "glMultiTexCoord1dARB");
  EXPECT_EQ(asked[8], "glMultiTexCoord2dARB");
  EXPECT_EQ(asked[32], "glActiveTextureARB");
  EXPECT_EQ(reinterpret_cast<void*>(gl::activeTextureARB), &fakeTarget);
  EXPECT_EQ(gl::clientActiveTextureARB, nullptr);

  // Missing the first name: nothing else is looked up, later pointers stay.
  ASSERT_TRUE(loadGLExtensions());
  asked.clear();
  missingName = "glMultiTexCoord1dARB";
  EXPECT_FALSE(loadGLExtensionsWith(fakeLookup, all));
  EXPECT_EQ(asked, std::vector<std::string>{"glMultiTexCoord1dARB"});
  EXPECT_EQ(gl::activeTextureARB, realActive);

  // An address without the extension in the list counts as missing.
  asked.clear();
  missingName = "";
  EXPECT_FALSE(loadGLExtensionsWith(fakeLookup, "GL_ARB_multitexture_x"));
  EXPECT_TRUE(asked.empty());

  ASSERT_TRUE(loadGLExtensions());
  EXPECT_TRUE(loadGLExtensionsWith(fakeLookup, all));
  ASSERT_TRUE(loadGLExtensions());
}

}  // namespace
}  // namespace kelpa::test
