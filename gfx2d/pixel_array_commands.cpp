// Pixel-array commands over the image readers and the sprite store.
#include "gfx2d/pixel_array_commands.h"

#include <cstring>
#include <string>

#include "core/last_error.h"
#include "frame/graphics_context.h"
#include "frame/runtime_objects.h"
#include "gfx2d/command_checks.h"
#include "gfx2d/rgba_image.h"
#include "gfx2d/sprite_pixels.h"
#include "gfx2d/sprite_store.h"
#include "gfx2d/texture_upload.h"

namespace {

constexpr int32_t kErrorNoSuchFile = 3;

// The array is dimensioned to the image's pixel count and takes its pixels over, bytes as they
// lie; the image is left empty.
void MoveImageToArray(RgbaImage& image, DimArray& pixels) {
  ArrayDimIntTakingBlock(pixels, image.width * image.height, image.pixels, image.capacity / 4);
  image = RgbaImage{};
}

// A picture no sprite could take is refused from its header, before its pixels cost memory.
bool ReadArrayImage(const Str& name, RgbaImage& image) {
  std::string resolved;
  const int32_t key = GraphicsContext ? static_cast<int32_t>(GraphicsContext->transparentColour)
                                      : kNoTransparentColour;
  return ResolveReadName(name, resolved) &&
         ReadTextureImage(image, resolved.c_str(), key, kLargestSpriteSide);
}

}  // namespace

int32_t ArrayToSpriteCmd(DimArray& pixels, int32_t sprite, int32_t width, int32_t height) {
  OpenGLRainbows* ctx = ContextForSprite(sprite);
  if (!ctx || width < 1 || height < 1) return 0;
  if (int64_t(width) * int64_t(height) != int64_t(pixels.count)) return 0;
  RgbaImage image;
  bool made = ResizeImage(image, width, height);
  if (made) {
    std::memcpy(image.pixels, ArrayElementAt(pixels, 0), size_t(pixels.count) * 4);
    image.hasAlpha = 1;
    made = CreateSpriteFromImage(*ctx, sprite, image, static_cast<int32_t>(ctx->transparentColour),
                                 false);
  }
  ReleaseImage(image);
  return made ? 1 : 0;
}

int32_t SpriteToArrayCmd(DimArray& pixels, int32_t sprite) {
  OpenGLRainbows* ctx = ContextForSprite(sprite);
  if (!ctx) return 0;
  RgbaImage image;
  const bool read = ReadPixelsToImage(*ctx, sprite, image) && image.width > 0 && image.height > 0;
  if (read) MoveImageToArray(image, pixels);
  ReleaseImage(image);
  return read ? 1 : 0;
}

void LoadImageToArrayCmd(const Str& name, int32_t* width, int32_t* height, DimArray& pixels) {
  RgbaImage image;
  if (ReadArrayImage(name, image)) {
    *width = image.width;
    *height = image.height;
    MoveImageToArray(image, pixels);
  } else {
    SetLastErrorCode(kErrorNoSuchFile);
  }
  ReleaseImage(image);
}
