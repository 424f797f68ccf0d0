#include "engine/engine_texture.h"

#include <GL/glext.h>

#include <cstdio>

#include "engine/texture.h"

namespace kelpa {

namespace {

// B, G, R, A in memory becomes R, G, B, A.
inline std::uint32_t swapped(std::uint32_t p) {
  return (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
}

std::unique_ptr<Image> loadPicture(ImageLoaderList& loaders, const TextureRequest& request,
                                   std::size_t index) {
  if (index >= request.fileNames.size()) return nullptr;
  return loaders.load(request.fileNames[index]);
}

// A 2D texture from picture 0; with an alpha picture its blue sample becomes
// the alpha. Returns the name, or 0 when picture 0 gave no image.
GLuint make2D(ImageLoaderList& loaders, const TextureRequest& request) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  std::printf("the handle is: %i \n", static_cast<int>(name));

  std::unique_ptr<Image> picture = loadPicture(loaders, request, 0);
  std::unique_ptr<Image> alpha;
  if (request.hasAlpha != 0) alpha = loadPicture(loaders, request, 1);
  if (!picture) {
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &name);
    return 0;
  }

  const int w = picture->width, h = picture->height;
  if (alpha && (alpha->width != w || alpha->height != h)) {
    std::fprintf(stderr,
                 "warning: alpha picture %s is %i x %i pixels, not %i x %i like %s; "
                 "opaque outside it\n",
                 request.fileNames[1].c_str(), alpha->width, alpha->height, w, h,
                 request.fileNames[0].c_str());
  }
  const bool sameSize = alpha && alpha->width == w && alpha->height == h;
  std::uint32_t* pixels = picture->pixels.data();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint32_t& p = pixels[static_cast<std::size_t>(y) * w + x];
      p = swapped(p);
      if (!alpha) continue;
      // The alpha picture's pixel at the same place; the same index when the
      // sizes agree.
      std::uint32_t a = 0xFF;
      if (sameSize) {
        a = alpha->pixels[static_cast<std::size_t>(y) * w + x] & 0xFFu;
      } else if (x < alpha->width && y < alpha->height) {
        a = alpha->pixels[static_cast<std::size_t>(y) * alpha->width + x] & 0xFFu;
      }
      p = (p & 0x00FFFFFFu) | (a << 24);
    }
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  return name;
}

// Six pictures as the faces +X, -X, +Y, -Y, +Z, -Z. Each face goes up at its
// own picture's size; a picture that gave no image leaves its face empty.
GLuint makeCubeMap(ImageLoaderList& loaders, const TextureRequest& request) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_CUBE_MAP_ARB, name);
  std::unique_ptr<Image> faces[6];
  for (std::size_t i = 0; i < 6; ++i) {
    faces[i] = loadPicture(loaders, request, i);
    if (!faces[i]) continue;
    swapRedBlue(faces[i]->pixels.data(), faces[i]->pixels.size());
  }
  const Image* first = nullptr;
  for (std::size_t j = 0; j < 6; ++j) {
    const Image* face = faces[j].get();
    if (face == nullptr) continue;
    if (first == nullptr) {
      first = face;
    } else if (face->width != first->width || face->height != first->height) {
      std::fprintf(stderr, "warning: cube map picture %s is %i x %i pixels, not %i x %i\n",
                   request.fileNames[j].c_str(), face->width, face->height, first->width,
                   first->height);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB + static_cast<GLenum>(j), 0, GL_RGB8,
                 face->width, face->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, face->pixels.data());
  }
  return name;
}

}  // namespace

std::unique_ptr<Texture> createTexture(const TextureRequest& request) {
  std::printf("loading texture %s\n",
              request.fileNames.empty() ? "" : request.fileNames.front().c_str());
  auto texture = std::make_unique<Texture>(request.minFilter, request.magFilter, request.spare);
  ImageLoaderList loaders;
  if (request.kind == 0) {
    texture->setHandle(make2D(loaders, request));
  } else if (request.kind == 1) {
    texture->setHandle(makeCubeMap(loaders, request));
  }
  return texture;
}

}  // namespace kelpa
