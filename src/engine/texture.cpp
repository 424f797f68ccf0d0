// Pictures as textures.
//   >>jpeg     decodeJpeg with libjpeg, conversion to 32-bit pixels
//   >>loaders  JpegImageLoader, ImageLoaderList
//   >>texture  loadTexture and the texture table
#include "engine/texture.h"

#include <jpeglib.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "framework/fatal.h"

namespace kelpa {

TextureTable textureTable;

// >>jpeg

namespace {

// libjpeg's error manager with the point to jump back to on a fatal error.
struct JpegErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf recovery;
};

// Prints the library's message, then returns to decodeJpeg's recovery point
// instead of letting the library exit the process.
[[noreturn]] void jpegErrorExit(j_common_ptr cinfo) {
  (*cinfo->err->output_message)(cinfo);
  std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->recovery, 1);
}

// Everything decodeJpeg keeps across a longjmp lives here, outside the
// jumping frame, so nothing with a destructor is skipped.
struct DecodeState {
  jpeg_decompress_struct cinfo;
  JpegErrorManager err;
  DecodedJpeg result;  // filled in on success
};

// Returns false on a libjpeg error or a refused size; the state then holds no
// buffer. The libjpeg object is destroyed in both cases.
bool runDecode(DecodeState& s, std::FILE* file, std::string_view name, int maxSide) {
  s.cinfo.err = jpeg_std_error(&s.err.pub);
  s.err.pub.error_exit = jpegErrorExit;
  if (setjmp(s.err.recovery) != 0) {
    s.result = DecodedJpeg();
    jpeg_destroy_decompress(&s.cinfo);
    return false;
  }
  jpeg_create_decompress(&s.cinfo);
  jpeg_stdio_src(&s.cinfo, file);
  jpeg_read_header(&s.cinfo, TRUE);
  // Colour pictures come out as finished pixel words: the same samples the
  // default RGB output gives, packed by the library's SIMD code.
  if (s.cinfo.out_color_space == JCS_RGB && s.cinfo.num_components == 3) {
    s.cinfo.out_color_space =
        std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB;
  }
  // Checked before the library allocates anything of the picture's size.
  if (s.cinfo.image_width > static_cast<JDIMENSION>(maxSide) ||
      s.cinfo.image_height > static_cast<JDIMENSION>(maxSide)) {
    std::fprintf(stderr, "%.*s: %u x %u pixels is larger than %i a side, not loaded\n",
                 static_cast<int>(name.size()), name.data(), s.cinfo.image_width,
                 s.cinfo.image_height, maxSide);
    jpeg_destroy_decompress(&s.cinfo);
    return false;
  }
  jpeg_start_decompress(&s.cinfo);
  const std::size_t stride =
      static_cast<std::size_t>(s.cinfo.output_width) * s.cinfo.output_components;
  const std::size_t bytes = stride * s.cinfo.output_height;
  DecodedJpeg& out = s.result;
  out.storage = PixelBuffer::allocate((bytes + 3) / 4);
  if (out.storage.empty()) {
    std::fprintf(stderr, "%.*s: out of memory\n", static_cast<int>(name.size()), name.data());
    jpeg_destroy_decompress(&s.cinfo);
    return false;
  }
  out.width = static_cast<int>(s.cinfo.output_width);
  out.height = static_cast<int>(s.cinfo.output_height);
  out.components = s.cinfo.output_components;
  out.isCmyk = s.cinfo.out_color_space == JCS_CMYK && s.cinfo.output_components == 4;
  out.adobeCmyk = out.isCmyk && s.cinfo.saw_Adobe_marker;
  out.pixelWords =
      s.cinfo.out_color_space == JCS_EXT_BGRA || s.cinfo.out_color_space == JCS_EXT_ARGB;
  // Rows go straight into the buffer, top row first. A source that stops
  // giving rows leaves the rest black rather than unwritten.
  JSAMPLE* samples = reinterpret_cast<JSAMPLE*>(out.storage.data());
  while (s.cinfo.output_scanline < s.cinfo.output_height) {
    const std::size_t at = stride * s.cinfo.output_scanline;
    JSAMPROW row = samples + at;
    if (jpeg_read_scanlines(&s.cinfo, &row, 1) == 0) {
      if (out.pixelWords) {
        std::fill(out.storage.begin() + at / 4, out.storage.end(), 0xFF000000u);
      } else {
        std::memset(samples + at, 0, bytes - at);
      }
      break;
    }
  }
  jpeg_finish_decompress(&s.cinfo);
  jpeg_destroy_decompress(&s.cinfo);
  return true;
}

std::uint8_t scale255(unsigned a, unsigned b) {
  return static_cast<std::uint8_t>((a * b + 127) / 255);
}

}  // namespace

std::optional<DecodedJpeg> decodeJpeg(std::FILE* file, std::string_view name, int maxSide) {
  auto state = std::make_unique<DecodeState>();
  const bool ok = runDecode(*state, file, name, maxSide);
  std::fclose(file);
  if (!ok) return std::nullopt;
  return std::move(state->result);
}

std::unique_ptr<Image> imageFromJpeg(DecodedJpeg&& d) {
  auto image = std::make_unique<Image>();
  image->width = d.width;
  image->height = d.height;
  const std::size_t count = static_cast<std::size_t>(d.width) * d.height;
  if (d.pixelWords) {
    image->pixels = std::move(d.storage);
    return image;
  }
  image->pixels = PixelBuffer::allocate(count);
  if (image->pixels.empty() && count > 0) return nullptr;
  std::uint32_t* out = image->pixels.data();
  const std::uint8_t* in = d.samples();
  const int n = d.components;
  auto word = [](unsigned r, unsigned g, unsigned b) -> std::uint32_t {
    return 0xFF000000u | (r << 16) | (g << 8) | b;
  };
  if (d.isCmyk) {
    // Adobe files store ink inverted (255 = no ink), so the sample already is
    // the light left; plain CMYK counts ink.
    for (std::size_t i = 0; i < count; ++i, in += 4) {
      unsigned c = in[0], m = in[1], y = in[2], k = in[3];
      if (!d.adobeCmyk) {
        c = 255 - c;
        m = 255 - m;
        y = 255 - y;
        k = 255 - k;
      }
      out[i] = word(scale255(c, k), scale255(m, k), scale255(y, k));
    }
  } else if (n >= 3) {
    for (std::size_t i = 0; i < count; ++i, in += n) out[i] = word(in[0], in[1], in[2]);
  } else if (n >= 1) {
    for (std::size_t i = 0; i < count; ++i, in += n) out[i] = word(in[0], in[0], in[0]);
  }
  return image;
}

void swapRedBlue(std::uint32_t* pixels, std::size_t count) {
  // Four words at a time in vector registers, the rest one by one.
  using Words = std::uint32_t __attribute__((vector_size(16)));
  std::size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    Words w;
    std::memcpy(&w, pixels + i, sizeof w);
    w = (w & 0xFF00FF00u) | ((w >> 16) & 0xFFu) | ((w & 0xFFu) << 16);
    std::memcpy(pixels + i, &w, sizeof w);
  }
  for (; i < count; ++i) {
    const std::uint32_t p = pixels[i];
    pixels[i] = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
  }
}

// >>loaders

std::unique_ptr<Image> JpegImageLoader::load(std::string fileName) {
  std::FILE* file = std::fopen(fileName.c_str(), "rb");
  if (file == nullptr) {
    const int error = errno;
    fatalExit("cannot open picture " + fileName + ": " + std::strerror(error));
  }
  std::optional<DecodedJpeg> decoded = decodeJpeg(file, fileName);
  if (!decoded) return nullptr;
  std::printf("xsize: %i\nysize: %i\n", decoded->width, decoded->height);
  return imageFromJpeg(std::move(*decoded));
}

ImageLoaderList::ImageLoaderList() { loaders_.push_back(std::make_unique<JpegImageLoader>()); }

std::unique_ptr<Image> ImageLoaderList::load(const std::string& fileName) {
  const std::size_t dot = fileName.find('.');
  const std::string_view extension =
      dot == std::string::npos ? std::string_view() : std::string_view(fileName).substr(dot + 1);
  // Every matching reader is asked; the last answer counts.
  std::unique_ptr<Image> kept;
  for (auto& loader : loaders_) {
    if (loader->extension() == extension) kept = loader->load(fileName);
  }
  if (kept) return kept;
  std::printf("h\xE4r d\xE5?\n");
  for (auto& loader : loaders_) {
    if (auto image = loader->load(fileName)) return image;
  }
  return nullptr;
}

// >>texture

namespace {
// Owns every record loadTexture made, entered in the table or not.
std::vector<std::unique_ptr<TextureInfo>>& allTextureRecords() {
  static std::vector<std::unique_ptr<TextureInfo>> records;
  return records;
}
}  // namespace

TextureInfo* loadTexture(const char* fileName, int width, int height, GLint envMode) {
  const std::string name = fileName != nullptr ? fileName : "";
  std::unique_ptr<Image> image = ImageLoaderList().load(name);
  if (!image) std::printf("aaaaaa!!\n");

  // Without an image no texture is made: the record's name stays 0 and the
  // effects draw nothing with it.
  GLuint texture = 0;
  if (image) {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  }
  std::printf("loading texture %s\n", name.c_str());
  if (image) {
    if (image->width != width || image->height != height) {
      std::fprintf(stderr, "warning: %s is %i x %i pixels, not %i x %i; uploaded at its own size\n",
                   name.c_str(), image->width, image->height, width, height);
    }
    swapRedBlue(image->pixels.data(), image->pixels.size());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, image->width, image->height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image->pixels.data());
  }

  auto record = std::make_unique<TextureInfo>();
  record->texture = texture;
  if (name.size() >= 127) {
    std::fprintf(stderr, "Texture filename too long!\n");
  } else {
    std::memcpy(record->fileName, name.c_str(), name.size() + 1);
  }
  TextureInfo* result = record.get();
  allTextureRecords().push_back(std::move(record));
  if (textureTable.count >= TextureTable::kCapacity) {
    std::fprintf(stderr, "Too many textures!\n");
  } else {
    textureTable.entries[static_cast<std::size_t>(textureTable.count++)] = result;
  }
  return result;
}

}  // namespace kelpa
