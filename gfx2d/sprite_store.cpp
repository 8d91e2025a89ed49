// The sprite table, and the installation of the 2D layer's services into the frame.
#include "gfx2d/sprite_store.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>

#include "frame/gfx2d_services.h"
#include "frame/graphics_context.h"
#include "gfx2d/bmp_file.h"
#include "gfx2d/font_bitmaps.h"
#include "gfx2d/gfx2d_layer.h"
#include "gfx2d/jpeg_file.h"
#include "gfx2d/png_file.h"
#include "gfx2d/rgba_image.h"
#include "gfx2d/screen_read_cache.h"
#include "gfx2d/sprite_batch.h"
#include "gfx2d/text_commands.h"
#include "gfx2d/texture_binding.h"
#include "gfx2d/texture_upload.h"
#include "platform/window.h"

namespace {

// Valid ids run from 0 to kSpriteCount - 1; every public entry below checks this before touching
// the table.
bool InTable(int32_t sprite) {
  return sprite >= 0 && sprite < kSpriteCount;
}

// The batch is flushed before the delete so draws already queued are issued while their texture
// still exists. The handle is zeroed, so a second call on the same field deletes nothing.
void DeleteTexture(uint32_t& texture) {
  FlushSpriteBatch();
  if (texture) glDeleteTextures(1, &texture);
  texture = 0;
}

}  // namespace

// Starts from the services already installed, so only these eight entries change and any others
// are kept.
void InstallSpriteServices() {
  Gfx2dServices services = Gfx2d();
  services.bindSpriteTextures = BindSpriteTextures;
  services.uploadImageToTexture = UploadImageToTexture;
  services.freeSprite = FreeSprite;
  services.buildDefaultFontImage = BuildDefaultFontImage;
  services.releaseImage = ReleaseImage;
  services.invalidateScreenReads = InvalidateScreenReads;
  services.flushSpriteBatch = FlushSpriteBatch;
  services.printText = PrintText;
  InstallGfx2dServices(services);
}

// The readers are tried in order and the first that accepts the file wins. The JPEG reader gets no
// transparent colour, so JPEG files are never colour-keyed.
bool ReadImageFile(RgbaImage& image, const char* fileName, int32_t transparentColour,
                   int32_t largestSide, ImagePart* part) {
  return LoadBmpImage(image, fileName, transparentColour, largestSide, part) ||
         LoadPngImage(image, fileName, transparentColour, largestSide, part) ||
         LoadJpegImage(image, fileName, largestSide, part);
}

bool ReadTextureImage(RgbaImage& image, const char* fileName, int32_t transparentColour,
                      int32_t largestSide, ImagePart* part) {
  // The flag starts at 1, so only an image that comes back from a reader with it cleared has its
  // keyed pixels bled.
  image.hasAlpha = 1;
  if (!ReadImageFile(image, fileName, transparentColour, largestSide, part)) {
    // A failed read may have left a partial buffer; releasing it keeps the promise that nothing is
    // held on false.
    ReleaseImage(image);
    return false;
  }
  if (!image.hasAlpha) BleedTransparentPixels(image);
  return true;
}

void FreeSprite(OpenGLRainbows& ctx, int32_t sprite) {
  if (!InTable(sprite)) return;
  std::free(ctx.alphaMasks[sprite]);
  ctx.alphaMasks[sprite] = nullptr;
  // Texturing is switched off before the textures are deleted below.
  BindSpriteTextures(ctx, -1, -1, 0, nullptr);
  SpriteRecord& record = ctx.sprites[sprite];
  DeleteTexture(record.texture);
  DeleteTexture(record.mipmappedTexture);
  record.maxU = 1.0f;
  record.maxV = 1.0f;
  record.paddedWidth = -1;
  record.paddedHeight = -1;
  // A width of 0 is what FindFreeSprite takes as a free record.
  record.width = 0;
  record.height = 0;
}

void FreeAllSprites(OpenGLRainbows& ctx) {
  for (int32_t sprite = 0; sprite < kSpriteCount - 1; ++sprite) FreeSprite(ctx, sprite);
  for (BackgroundPicture& picture : ctx.backgrounds) {
    for (uint32_t& tile : picture.tiles) DeleteTexture(tile);
    // Each tile is deleted, then the picture is reset to its default value.
    picture = BackgroundPicture{};
  }
}

int32_t FindFreeSprite(const OpenGLRainbows& ctx) {
  // The scan runs downward from just below the font sprites, so a font id is never returned.
  for (int32_t sprite = kFirstFontSprite - 1; sprite >= 0; --sprite) {
    if (ctx.sprites[sprite].width == 0) return sprite;
  }
  return -1;
}

void GetSpriteSize(const OpenGLRainbows& ctx, int32_t sprite, int32_t* width, int32_t* height) {
  const bool known = InTable(sprite);
  *width = known ? ctx.sprites[sprite].width : 0;
  *height = known ? ctx.sprites[sprite].height : 0;
}

int32_t LargestSpriteSide() {
  // The smaller of the i16 record limit and the driver's largest texture side.
  return std::min(kLargestSpriteSide, int32_t(platform::MaxTextureSize()));
}

bool SpriteSizeFits(int32_t width, int32_t height) {
  const int32_t largest = LargestSpriteSide();
  return width <= largest && height <= largest;
}

void DescribeSpritePicture(SpriteRecord& record, int32_t width, int32_t height) {
  record.paddedWidth = int16_t(PaddedSize(width));
  record.paddedHeight = int16_t(PaddedSize(height));
  record.width = int16_t(width);
  record.height = int16_t(height);
  // maxU and maxV are the share of the padded texture that the picture fills. The int16_t casts
  // hold because callers check the size against LargestSpriteSide first.
  record.maxU = float(width) / float(record.paddedWidth);
  record.maxV = float(height) / float(record.paddedHeight);
}

bool CreateSpriteFromImage(OpenGLRainbows& ctx, int32_t sprite, const RgbaImage& image,
                           int32_t /*transparentColour*/, bool normalMap) {
  if (!InTable(sprite)) return false;
  // The old sprite is freed even when the new image is refused below.
  FreeSprite(ctx, sprite);
  if (image.width <= 0 || image.height <= 0 || !SpriteSizeFits(image.width, image.height))
    return false;
  SpriteRecord& record = ctx.sprites[sprite];
  DescribeSpritePicture(record, image.width, image.height);
  // Sprite ids from kFirstFontSprite upward get a single texture with no mipmapped copy and no
  // normal map.
  const bool font = sprite >= kFirstFontSprite;
  const bool uploaded =
      font ? UploadImageToTexture(image, 0, 0, 0, 0, &record.texture, nullptr, false, true)
           : UploadImageToTexture(image, 0, 0, 0, 0, &record.texture, &record.mipmappedTexture,
                                  normalMap, false);
  // Freeing again clears the record that DescribeSpritePicture just filled, so a failed upload
  // leaves no size behind.
  if (!uploaded) FreeSprite(ctx, sprite);
  return uploaded;
}

bool LoadSpriteFile(OpenGLRainbows& ctx, int32_t sprite, const char* fileName,
                    int32_t transparentColour, bool normalMap) {
  if (!InTable(sprite)) return false;
  FreeSprite(ctx, sprite);
  // An empty name only frees the sprite and returns false.
  if (!fileName || !*fileName) return false;
  RgbaImage image;
  // The read is capped at the sprite limit, so an oversized picture is refused before its pixels
  // are read.
  if (!ReadTextureImage(image, fileName, transparentColour, LargestSpriteSide())) return false;
  const bool made = CreateSpriteFromImage(ctx, sprite, image, transparentColour, normalMap);
  ReleaseImage(image);
  return made;
}
