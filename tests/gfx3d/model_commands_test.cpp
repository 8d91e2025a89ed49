// The program's object commands on a scene without a window: building and saving, the object
// number checks, and reading objects back.
#include "gfx3d/model_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/number_text.h"
#include "gfx3d/hit_commands.h"
#include "gfx3d/light_commands.h"
#include "gfx3d/mesh_gpu.h"
#include "gfx3d/scene_draw_commands.h"
#include "tests/support/kmo_golden.h"
#include "tests/support/owned_str.h"
#include "tests/support/scene_commands.h"
#include "tests/support/scene_objects.h"
#include "tests/support/temp_dir.h"

namespace {

using scenetest::AddPart;
using scenetest::Part;

class ModelCommands : public ::testing::Test {
 protected:
  // Capture starts before each test and ends in TearDown, so the builder's output from every test
  // is swallowed.
  void SetUp() override { testing::internal::CaptureStdout(); }  // the builder reports vertices
  void TearDown() override { testing::internal::GetCapturedStdout(); }

  // The golden triangle through the program's commands, as the tool builds its objects.
  void BuildGoldenTriangle(int32_t object) {
    // Fixes the normal mode so that the saved bytes can match kGoldenHex.
    SetNormalMode(0);
    ASSERT_EQ(BeginModel(object), 1);
    SetModelNormal(0, 0, 0);
    AddModelVertex(0, 0, 0, 0, 0, 0x0000FF);
    AddModelVertex(1, 0, 0, 1, 0, 0x0000FF);
    AddModelVertex(0, 1, 0, 0, 1, 0x00FF00);
    ASSERT_EQ(EndModel(), 1);
  }

  // Holds the scene for the test's lifetime. scene is a reference into it, so scope must be
  // declared before scene.
  SceneCommandScope scope;
  Rainbows3D& scene = scope.scene;
  TempDir dir;
};

TEST_F(ModelCommands, BuiltTriangleSavesTheGoldenFile) {
  BuildGoldenTriangle(1);
  const std::string name = dir.Child("t.kmo");
  ASSERT_EQ(SaveModel(OwnedStr(name).s, 1), 1);
  const std::string bytes = TempDir::ReadBytes(name);
  // 128 bytes = 24 header bytes + 3 colours × 4 (the marker's, red and green) + 4 uv pairs × 8 + a
  // 4-byte count + 4 data records × 14, for the marker and three corners.
  EXPECT_EQ(bytes.size(), 128u);
  EXPECT_EQ(Hex({bytes.begin(), bytes.end()}), kGoldenHex);
}

TEST_F(ModelCommands, SaveAnswersZeroWhenNothingWasWritten) {
  BuildGoldenTriangle(1);
  EXPECT_EQ(SaveModel(OwnedStr(dir.Child("no such folder/t.kmo")).s, 1), 0);
  // Error 3 marks a file that could not be written.
  EXPECT_EQ(LastErrorCode, 3);
  ASSERT_EQ(BeginModel(3), 1);  // 256 colours and the strip marker: more than a byte indexes
  for (int32_t colour = 0; colour < 256; ++colour) AddModelVertex(colour, 0, 0, 0, 0, colour);
  ASSERT_EQ(EndModel(), 1);
  // 257 colour entries cannot be indexed by one byte, so nothing is written and the answer is 0
  // with error 3.
  EXPECT_EQ(SaveModel(OwnedStr(dir.Child("colours.kmo")).s, 3), 0);
  EXPECT_EQ(LastErrorCode, 3);
  EXPECT_FALSE(std::filesystem::exists(dir.Child("colours.kmo")));
  EXPECT_EQ(SaveModel(OwnedStr(dir.Child("free.kmo")).s, 2), 0) << "a free slot";
  // A slot that was never built also answers 0, but it leaves the error at 0.
  EXPECT_EQ(LastErrorCode, 0);
}

TEST_F(ModelCommands, NormalModeKeepsTheSignOfTheRemainder) {
  // The mode is n % 3 with C++'s truncating remainder, so -5 gives -2 rather than 1.
  for (auto [n, stored] : {std::pair{5, 2}, {-1, -1}, {3, 0}, {-5, -2}, {1, 1}}) {
    SetNormalMode(n);
    EXPECT_EQ(scene.normalMode, stored) << n;
  }
}

TEST_F(ModelCommands, FindFreeObjectSearchesFromTheTop) {
  // The search starts at slot 4095 and counts down, answering -1 once every slot is in use.
  EXPECT_EQ(FindFreeObject(), 4095);
  scene.objects[4095].inUse = 1;
  EXPECT_EQ(FindFreeObject(), 4094);
  for (ObjectSlot& slot : scene.objects) slot.inUse = 1;
  EXPECT_EQ(FindFreeObject(), -1);
}

// -1, 4096 and 1e12 as the program hands them over (1e12 truncates to INT32_MIN).
const int32_t kBadObjects[] = {-1, 4096, TruncToI32(1e12)};

TEST_F(ModelCommands, ObjectNumbersOutsideTheSlotsTouchNothing) {
  BuildGoldenTriangle(0);
  // Every command refuses an out-of-range number: begin answers 0 with error 7, the later vertex
  // is dropped, and each query answers 0.
  for (int32_t object : kBadObjects) {
    SCOPED_TRACE(object);
    ClearLastError();
    EXPECT_EQ(BeginModel(object), 0);
    EXPECT_EQ(LastErrorCode, 7);
    EXPECT_EQ(BuildObjectIndex, -1);
    AddModelVertex(1, 2, 3, 0, 0, 0xFF);
    EXPECT_EQ(EndModel(), 0);
    EXPECT_EQ(SaveModel(OwnedStr(dir.Child("bad.kmo")).s, object), 0);
    EXPECT_EQ(CountObjectTriangles(object), 0);
    EXPECT_EQ(RefreshObjectShadowData(object), 0);
    ScaleObjectCmd(object, 2, 2, 2);
    DrawObject3D(object, 0);
    DrawObjectTween(object, 0, 1, 0.5, 1);
    EXPECT_EQ(ObjectSphereHit(object, 0, 0, 0, 0, 10), 0);
    EXPECT_EQ(ObjectBoxHit(object, 0, 0, 0, 0, 10, 10, 10), 0);
    EXPECT_EQ(ObjectRayHit(object, 0, 0.2, 0.2, 5, 0, 0, -1), 0.0);
    DimArray data{};
    // Even for a bad object, GetObjectData leaves a 3 × 9 array of zeros rather than an empty one.
    GetObjectData(object, 0, 0, data);
    EXPECT_EQ(ArrayDimSize(data, 0), 3);
    EXPECT_EQ(ArrayDimSize(data, 1), 9);
    for (int32_t i = 0; i < 27; ++i) EXPECT_EQ(static_cast<double*>(data.data)[i], 0.0);
    ArrayRelease(data);
  }
  EXPECT_EQ(scene.objects[0].inUse, 1) << "the object built before stays";
  EXPECT_EQ(CountObjectTriangles(0), 1);
}

// Object 5: part 0 with two triangles, a part without frames, part 2 with one triangle.
class TwoPartObject : public ModelCommands {
 protected:
  void SetUp() override {
    ModelCommands::SetUp();
    ObjectSlot& slot = scene.objects[5];
    // Six corners make two triangles in part 0. The frameless part 1 adds none, and part 2 gets
    // one triangle.
    AddPart(slot, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {3, 0, 0}, {2, 1, 0}});
    slot.parts.Append(MeshObjectX{});
    AddPart(slot, {{7, 0, 0}, {8, 0, 0}, {7, 1, 0}});
    // Corner 1 of part 2's triangle gets distinct texture, colour and normal values, so
    // GetObjectData's fields can be told apart.
    MeshVertex& corner = Part(scene, 5, 2).frames[0].triangles[1];
    corner.u = 0.25f;
    corner.v = -0.5f;
    corner.colour = 0x80FF0000;
    corner.normal = {0, 1, 0};
  }
  // Field f of corner c, where the array keeps it.
  static double Field(const DimArray& data, int c, int f) {
    // Corners vary fastest: field f of corner c sits at c + 3 f, so a corner's nine fields lie
    // three values apart.
    return static_cast<const double*>(data.data)[c + 3 * f];
  }
};

TEST_F(TwoPartObject, CountsFrameZeroTrianglesOverTheParts) {
  // 2 + 0 + 1 triangles over the three parts; slot 6 is free.
  EXPECT_EQ(CountObjectTriangles(5), 3);
  EXPECT_EQ(CountObjectTriangles(6), 0);
}

TEST_F(TwoPartObject, ObjectDataWalksThePartsInOrder) {
  DimArray data{};
  // The array starts with another shape, and GetObjectData gives it its own 3 × 9 shape.
  ArrayDimNumber(data, 7, 0, 0, 0);
  GetObjectData(5, 0, 0, data);
  EXPECT_EQ(ArrayDimSize(data, 0), 3);
  EXPECT_EQ(ArrayDimSize(data, 1), 9);
  EXPECT_EQ(Field(data, 1, 0), 1.0) << "x of the second corner";
  EXPECT_EQ(Field(data, 2, 1), 1.0) << "y of the third corner";

  GetObjectData(5, 0, 2, data);  // the first part's count: the last part's first triangle
  // The fields run x, y, z, u, v, colour, then normal x, y, z. The colour 0x80FF0000 comes back as
  // its unsigned value, 2164195328.
  const double expected[9] = {8, 0, 0, 0.25, -0.5, 2164195328.0, 0, 1, 0};
  for (int f = 0; f < 9; ++f) EXPECT_EQ(Field(data, 1, f), expected[f]) << "field " << f;
  EXPECT_EQ(Field(data, 0, 0), 7.0);

  // Triangle 3 is past the three triangles, the object has only frame 0, and negative numbers are
  // out of range; each case leaves all 27 values zero.
  for (auto [frame, triangle] : {std::pair{0, 3}, {0, -1}, {1, 0}, {-1, 0}}) {
    GetObjectData(5, frame, triangle, data);
    for (int i = 0; i < 27; ++i) {
      ASSERT_EQ(static_cast<double*>(data.data)[i], 0.0) << frame << " " << triangle;
    }
  }
  ArrayRelease(data);
}

TEST_F(TwoPartObject, ScalingDoublesTheBoundingRadius) {
  const float radius = Part(scene, 5, 0).frames[0].radius;
  // Scaling each axis by 2 doubles the bounding radius of part 0's frame and moves part 2's corner
  // from x = 7 to 14.
  ScaleObjectCmd(5, 2, 2, 2);
  EXPECT_FLOAT_EQ(Part(scene, 5, 0).frames[0].radius, 2 * radius);
  EXPECT_FLOAT_EQ(Part(scene, 5, 2).frames[0].triangles[0].position.x, 14);
}

TEST_F(TwoPartObject, ShadowRefreshRebuildsStaleEdgeLists) {
  // Part 0's five stale edges must be replaced, not added to.
  for (int i = 0; i < 5; ++i) Part(scene, 5, 0).edges.Append(ShadowEdge{});
  EXPECT_EQ(RefreshObjectShadowData(5), 1);
  // Two triangles give part 0 six edges, and one triangle gives part 2 three.
  EXPECT_EQ(Part(scene, 5, 0).edges.count(), 6);
  EXPECT_EQ(Part(scene, 5, 2).edges.count(), 3);
  EXPECT_EQ(RefreshObjectShadowData(6), 0) << "a free slot";
}

TEST_F(ModelCommands, CelRampTakesTheLowByteOfEachScaledValue) {
  DimArray values{};
  // Each value is scaled by 255, truncated and cut to its low byte: 0.5 gives 127, 1.5 gives 382
  // and then 126, and -0.5 gives -127 and then 129.
  const double ramp[] = {0.5, 1, 1.5, -0.5, 0};
  ArrayDimNumberFromValues(values, 5, ramp);
  SetCelRampFromArray(values);
  EXPECT_EQ(std::vector<uint8_t>(CelRamp.begin(), CelRamp.end()),
            (std::vector<uint8_t>{127, 255, 126, 129, 0}));

  ArrayDimNumber(values, 2, 3, 0, 0);  // the first dimension's elements, along index 0
  *ArrayNumberAt(values, 1, 0) = 1;
  *ArrayNumberAt(values, 1, 2) = 0.5;
  // Only entries (0, 0) and (1, 0) are read, giving 0 and 255; the 0.5 at (1, 2) is ignored.
  SetCelRampFromArray(values);
  EXPECT_EQ(std::vector<uint8_t>(CelRamp.begin(), CelRamp.end()), (std::vector<uint8_t>{0, 255}));

  ArrayRelease(values);
  // A released array gives the one-entry ramp {255}.
  SetCelRampFromArray(values);
  EXPECT_EQ(std::vector<uint8_t>(CelRamp.begin(), CelRamp.end()), std::vector<uint8_t>{255});
}

}  // namespace
