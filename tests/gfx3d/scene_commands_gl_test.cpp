// The program's 3D commands drawing into the shared window, read back: the viewer's frame, the
// state entering and leaving 3D leaves, culling, debug lines, projections and screen reads.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/last_error.h"
#include "gfx2d/draw_commands.h"
#include "gfx2d/screen_commands.h"
#include "gfx2d/sprite_batch.h"
#include "gfx2d/sprite_commands.h"
#include "gfx2d/sprite_draw_commands.h"
#include "gfx2d/sprite_store.h"
#include "gfx3d/hit_commands.h"
#include "gfx3d/mode_commands.h"
#include "gfx3d/model_commands.h"
#include "gfx3d/scene_draw_commands.h"
#include "gfx3d/shadow_pass.h"
#include "gfx3d/transform_commands.h"
#include "system/file_commands.h"
#include "tests/gfx2d/image_test_util.h"
#include "tests/gfx2d/screen_test_util.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/object_drawing_fixture.h"
#include "tests/support/owned_str.h"
#include "tests/support/scene_commands_gl_fixture.h"
#include "tests/support/scene_objects.h"
#include "tests/support/temp_dir.h"

namespace {

using gltest::ReadBackPixel;
using gltest::Rgba;

using drawtest::ExpectColour;
using drawtest::kBackground;

// A cube of side 2 h centred on the origin, one strip of four corners per face, as the tool
// emits its faces.
void BuildCube(int32_t object, float h, int32_t colour) {
  // The faces come in +z, -z, +x, -x, +y, -y order, and each face's corner order makes a strip of
  // two triangles.
  const float faces[6][4][3] = {{{-h, -h, h}, {h, -h, h}, {-h, h, h}, {h, h, h}},
                                {{h, -h, -h}, {-h, -h, -h}, {h, h, -h}, {-h, h, -h}},
                                {{h, -h, h}, {h, -h, -h}, {h, h, h}, {h, h, -h}},
                                {{-h, -h, -h}, {-h, -h, h}, {-h, h, -h}, {-h, h, h}},
                                {{-h, h, h}, {h, h, h}, {-h, h, -h}, {h, h, -h}},
                                {{-h, -h, -h}, {h, -h, -h}, {-h, -h, h}, {h, -h, h}}};
  ASSERT_EQ(BeginModel(object), 1);
  for (int f = 0; f < 6; ++f) {
    // Every face after the first starts a new strip, so the faces do not join into one strip.
    if (f > 0) NewModelStrip();
    for (const auto& p : faces[f]) AddModelVertex(p[0], p[1], p[2], 0, 0, colour);
  }
  ASSERT_EQ(EndModel(), 1);
}

class SceneCommandsGl : public SceneCommandsGlFixture {
 protected:
  // Clears to 0x20, 0x40, 0x60, the colour the tests expect wherever nothing was drawn.
  void ClearWindow() {
    glClearColor(0x20 / 255.0f, 0x40 / 255.0f, 0x60 / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  // The centre of the 640 × 480 window.
  Rgba Centre() { return ReadBackPixel(Context(), 320, 240); }
  // Window pixel of a world point through the commands' own projection.
  Rgba At(double x, double y, double z) {
    double sx = 0, sy = 0, depth = 0;
    EXPECT_EQ(ProjectToScreen(x, y, z, &sx, &sy, &depth), 1);
    // Screen coordinates are truncated to whole pixels before the read.
    return ReadBackPixel(Context(), int(sx), int(sy));
  }

};

TEST_F(SceneCommandsGl, ViewerFrameDrawsTheCubeBuiltWithTheModelCommands) {
  BuildCube(1, 2, 0x0000C0FF);
  // The camera sits at (0, 8, 24) looking along -z. The cube is moved by (0, 8, -4), turned by
  // each angle about y, then turned half a turn about z. Each angle must still cover the centre
  // pixel with the cube's colour while the corner keeps the clear colour.
  for (double angle : {0.0, 30.0, 135.0}) {
    SCOPED_TRACE(angle);
    ClearWindow();
    Begin3DMode(1, 1024, 45);
    SetCamera(0, 8, 24, 0, 8, 0);
    SetCullMode(1);
    SetModelTexture(21, -1);
    SetMovement(0, 8, -4);
    AddRotation(angle, 0, 1, 0);
    AddRotation(180, 0, 0, 1);
    DrawObject3D(1, 0);
    End3DMode();
    // 0x0000C0FF holds red in its low byte, so the cube reads back as red 0xFF, green 0xC0 and
    // blue 0.
    ExpectColour(Centre(), 0xFF, 0xC0, 0x00);
    ExpectColour(ReadBackPixel(Context(), 20, 20), 0x20, 0x40, 0x60);
  }
}

TEST_F(SceneCommandsGl, ObjectDrawsReachLaterPixelReads) {
  BuildCube(1, 2, 0x0000C0FF);
  ClearWindow();
  // GetPixel answers the window pixel as a packed colour.
  EXPECT_EQ(static_cast<uint32_t>(GetPixel(320, 240)), kBackground);
  Begin3DMode(1, 1024, 45);
  SetCamera(0, 8, 24, 0, 8, 0);
  SetMovement(0, 8, 0);
  DrawObject3D(1, 0);
  // No End3DMode comes first, so pixel reads in the middle of a frame already see the drawn cube.
  EXPECT_EQ(static_cast<uint32_t>(GetPixel(320, 240)), 0x0000C0FFu);
}

TEST_F(SceneCommandsGl, SpritesHeldAroundAThreeDFrameLandAsLoneDrawsDo) {
  BuildCube(1, 2, 0x0000C0FF);
  constexpr int32_t kSprite = 30;
  ScopedImage image(24, 24, gltest::PatternPixels(24, 24));
  ASSERT_TRUE(CreateSpriteFromImage(Context(), kSprite, image.image, -1, false));
  // Draws the same frame with sprite batching on or off: 40 sprites along a diagonal across the
  // centre before the cube, and 40 along row 200 after it.
  auto frame = [&](bool held) {
    SetSpriteBatching(held);
    ClearWindow();
    for (int32_t i = 0; i < 40; ++i) DrawSpriteCmd(kSprite, 290 + i, 210 + i);
    Begin3DMode(1, 1024, 45);
    SetCamera(0, 8, 24, 0, 8, 0);
    SetMovement(0, 8, 0);
    DrawObject3D(1, 0);
    End3DMode();
    for (int32_t i = 0; i < 40; ++i) DrawSpriteCmd(kSprite, 270 + i, 200);
    return gltest::ReadRegion(Context(), 0, 0, 640, 480);
  };
  const std::vector<uint8_t> lone = frame(false);
  const std::vector<uint8_t> held = frame(true);
  FreeSprite(Context(), kSprite);
  // Batched sprites must land in the same order around the 3D frame as lone draws, pixel for
  // pixel.
  EXPECT_TRUE(held == lone);
}

TEST_F(SceneCommandsGl, EnteringThreeDClearsTheFrameState) {
  Rainbows3D& scene = scope->scene;
  // State left over from an earlier frame, which Begin3DMode must clear.
  scene.lightMask = 5;
  scene.shadowLightOn = 1;
  SetModelTexture(3, 4);
  SetCullMode(1);
  Begin3DMode(1, 1024, 45);
  EXPECT_EQ(scene.lightMask, 0);
  EXPECT_EQ(scene.shadowLightOn, 0);
  EXPECT_EQ(SceneTextureChoice.unit0Sprite, -1);
  EXPECT_EQ(SceneTextureChoice.unit1Sprite, -1);
  EXPECT_EQ(Context().unit0Sprite, -1);
  EXPECT_EQ(KeptCullMode(), 0);
  EXPECT_EQ(scene.cullMode, 0);
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  GLint texture = -1;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
  EXPECT_EQ(texture, 0);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));

  // End3DMode turns off the shadow pass and the stencil and depth tests again.
  SetShadowPass(scene, 1);
  End3DMode();
  EXPECT_EQ(scene.shadowPass, 0);
  EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}

TEST_F(SceneCommandsGl, CullModeFollowsTheSignAndBillboardsRestoreIt) {
  Begin3DMode(1, 1024, 45);
  // The stored mode keeps only the sign of n, and GL face culling is on for any nonzero mode.
  for (auto [n, mode] : {std::pair{5, 1}, {-7, -1}, {0, 0}, {1, 1}}) {
    SetCullMode(n);
    EXPECT_EQ(scope->scene.cullMode, mode) << n;
    EXPECT_EQ(bool(glIsEnabled(GL_CULL_FACE)), mode != 0) << n;
  }
  // Drawing a billboard leaves the cull mode 1 and the GL culling that were set before it.
  DrawBillboard3D(0, 0, 0, -5, 1);
  EXPECT_EQ(scope->scene.cullMode, 1);
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
}

TEST_F(SceneCommandsGl, LineWidthsAreHeldToTheDrawableRange) {
  ClearWindow();
  Begin3DMode(1, 1024, 45);
  // Drains errors left by earlier GL calls, so the checks below see only the line's own errors.
  while (glGetError() != GL_NO_ERROR) {
  }
  // A red line across x = -1 to 1 at depth 5 passes through the centre pixel; drawn at width 1, it
  // does not reach row 250.
  DrawLine3DCmd(-1, 0, -5, 1, 0, -5, 0, 0x0000FF);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "width 0 reaches GL as 1";
  ExpectColour(Centre(), 255, 0, 0);
  ExpectColour(ReadBackPixel(Context(), 320, 250), 0x20, 0x40, 0x60);

  // Width 1000 is held to what GL can draw and raises no error, yet the line is still wide enough
  // to cover row 250.
  DrawLine3DCmd(-1, 0, -5, 1, 0, -5, 1000, 0x00FF00);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  ExpectColour(ReadBackPixel(Context(), 320, 250), 0, 255, 0);
}

TEST_F(SceneCommandsGl, ProjectionRoundTripsThroughTheWindowRows) {
  Begin3DMode(1, 1024, 45);
  double sx = 0, sy = 0, depth = 0;
  ASSERT_EQ(ProjectToScreen(0, 0.5, -2, &sx, &sy, &depth), 1);
  // With a 45° vertical field of view, y / -z = 0.25 maps to 0.25 / tan 22.5°, about 0.6036 of the
  // half height. The row is therefore 240 - 0.6036 × 240, about 95.15, counted from the top.
  EXPECT_NEAR(sy, 95.147, 1e-2) << "rows count from the top";

  // The window row is measured from the bottom's last row: one row up comes back exact.
  double x = 9, y = 9, z = 9;
  ASSERT_EQ(ScreenToWorld(sx, sy - 1, depth, &x, &y, &z), 1);
  EXPECT_NEAR(x, 0, 1e-3);
  EXPECT_NEAR(y, 0.5, 1e-3);
  EXPECT_NEAR(z, -2, 1e-3);
  // A point at depth 0 from the camera has no projection, so the call answers 0.
  EXPECT_EQ(ProjectToScreen(0, 0, 0, &sx, &sy, &depth), 0) << "a point in the camera plane";
}

TEST_F(SceneCommandsGl, RayDebugLineShowsWhereAndWhichSideItHit) {
  ObjectSlot& slot = scope->scene.objects[2];
  // One triangle in the plane x = 0.5, spanning y -1 to 1 around z = -5.
  scenetest::AddPart(slot, {{0.5f, -1, -6}, {0.5f, 1, -6}, {0.5f, 0, -4}});
  ClearWindow();
  Begin3DMode(1, 1024, 45);
  DebugFlag = 1;
  // From (-1, 0, -5) along +x, the ray meets the plane after 1.5. With DebugFlag set, the ray is
  // drawn in green up to the hit.
  EXPECT_NEAR(ObjectRayHit(2, 0, -1, 0, -5, 1, 0, 0), 1.5, 1e-5);
  ExpectColour(At(0, 0, -5), 0, 255, 0);
  ExpectColour(At(0.9, 0, -5), 0x20, 0x40, 0x60);  // the line stops at the hit

  ClearWindow();
  // Along -x the plane lies 1.5 behind the start, which comes back as -1.5 and is drawn in yellow.
  EXPECT_NEAR(ObjectRayHit(2, 0, -1, 0, -5, -1, 0, 0), -1.5, 1e-5);
  ExpectColour(At(0, 0, -5), 255, 255, 0);
}

// A file a channel writes to is no save's target: the save answers 0 with error 3 and the
// channel's bytes land in the file it opened, replacing or appending; once closed, it saves.
TEST_F(SceneCommandsGl, SavesRefuseAFileAChannelWrites) {
  BuildCube(2, 1, 0x0000FF);
  // Sprite 1 is the source for the sprite save.
  ASSERT_EQ(GrabSpriteCmd(1, 0, 0, 4, 4), 1);
  TempDir dir;
  const std::string name = dir.Child("held.png");
  const OwnedStr target(name);
  std::vector<int32_t> modelAnswers;
  const std::pair<const char*, std::function<void()>> saves[] = {
      {"sprite", [&] { SaveSpriteCmd(target.s, 1); }},
      {"screen", [&] { SaveScreenCmd(target.s); }},
      {"model", [&] { modelAnswers.push_back(SaveModel(target.s, 2)); }},
  };
  for (const auto& [what, save] : saves) {
    // Mode 0 opens the channel replacing the file and -1 appends to it, as the read-back after
    // closing shows.
    for (int32_t mode : {0, -1}) {
      TempDir::WriteBytes(name, "old ");
      ASSERT_TRUE(OpenFile(0, target.s, mode));
      save();
      EXPECT_EQ(LastErrorCode, 3) << what << " " << mode;
      WriteString(0, OwnedStr("channel").s);
      CloseFile(0);
      EXPECT_EQ(TempDir::ReadBytes(name), mode == 0 ? "channel" : "old channel") << what;
    }
    // With the channel closed, the same save succeeds and clears the error.
    save();
    EXPECT_EQ(LastErrorCode, 0) << what;
  }
  // The model save answers 0 for both open channels and 1 once the file is free.
  EXPECT_EQ(modelAnswers, (std::vector<int32_t>{0, 0, 1}));
  FreeSprite(Context(), 1);
}

}  // namespace
