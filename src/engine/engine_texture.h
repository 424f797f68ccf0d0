#pragma once

// The 3D engine's textures: a 2D picture (optionally with an alpha picture) or
// a six-picture cube map, made from a TextureRequest. Filters are not applied
// here; whoever draws with the texture sets them each time it binds.

#include <GL/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kelpa {

struct TextureRequest {
  std::vector<std::string> fileNames;  // picture files, in order
  std::uint8_t kind = 0;               // 0 = 2D texture, 1 = cube map
  int minFilter = GL_LINEAR;           // minification filter to use when drawing
  int magFilter = GL_LINEAR;           // magnification filter to use when drawing
  int spare = 0;                       // kept as a byte by the texture; nothing reads it
  std::uint8_t hasAlpha = 0;           // 2D only: fileNames[1] is the alpha picture
};

class Texture {
 public:
  Texture(int minFilterIn, int magFilterIn, int spareIn)
      : minFilter(minFilterIn),
        magFilter(magFilterIn),
        spare_(static_cast<std::uint8_t>(spareIn)) {}

  GLuint getHandle() const { return handle_; }
  void setHandle(GLuint name) { handle_ = name; }

  int minFilter;  // GL filter applied by whoever binds the texture
  int magFilter;

 private:
  GLuint handle_ = 0;  // 0 until made (and for a request of unknown kind)
  std::uint8_t spare_;
};

// What every effect asks for: one picture as a 2D texture, linear filtering,
// no alpha picture.
inline TextureRequest pictureRequest(std::string fileName) {
  TextureRequest request;
  request.fileNames.push_back(std::move(fileName));
  return request;
}

// Prints "loading texture %s\n" with the first file name and makes the texture.
// Lives until the process ends: the caller keeps the owner.
std::unique_ptr<Texture> createTexture(const TextureRequest& request);

}  // namespace kelpa
