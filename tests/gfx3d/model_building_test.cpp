/*
 * Drives the object builder on a windowless scene and checks what it leaves behind: the stdout
 * line it prints per vertex, the records and triangle lists of each frame, and the bytes of the
 * saved model file. Each test starts a build on an object slot with ObjectStart, feeds it
 * vertices, breaks and frame changes, then calls ObjectEnd. The end's answer and the slot's inUse
 * flag show whether the build was kept. All builds go through the global BuildObjectIndex, which
 * the fixture resets after every test. GrowArray allocation limits drive the failure cases, and
 * the release, drop and copy calls are checked on finished parts.
 */
#include "gfx3d/model_building.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/last_error.h"
#include "gfx3d/kmo_binary_file.h"
#include "gfx3d/kmo_normal_table.h"
#include "gfx3d/mesh_normals.h"
#include "gfx3d/object_geometry.h"
#include "gfx3d/scene.h"
#include "tests/support/debug_capture.h"
#include "tests/support/peak_memory.h"
#include "tests/support/temp_dir.h"

namespace {

// Packed colour with red in the low byte: a vertex of this colour gets rgba {1, 0, 0, 1}.
constexpr uint32_t kRed = 0x000000FF;

// Position and texture coordinate of one face corner, in the order ObjectAddVertex takes them.
struct Corner {
  float x, y, z, u, v;
};

constexpr float kUv = 0.125f;  // one texture cell of the 8-cell grid

// The six faces of the voxel at cell (1, 1, 1), in the tool's pass order and corner order.
const Corner kVoxelFaces[6][4] = {
    {{-2, -3, -3, kUv, 0}, {-2, -2, -3, kUv, kUv}, {-3, -3, -3, 0, 0}, {-3, -2, -3, 0, kUv}},
    {{-2, -2, -2, kUv, kUv}, {-2, -3, -2, kUv, 0}, {-3, -2, -2, 0, kUv}, {-3, -3, -2, 0, 0}},
    {{-3, -2, -3, 0, 0}, {-2, -2, -3, kUv, 0}, {-3, -2, -2, 0, kUv}, {-2, -2, -2, kUv, kUv}},
    {{-3, -3, -2, 0, kUv}, {-2, -3, -2, kUv, kUv}, {-3, -3, -3, 0, 0}, {-2, -3, -3, kUv, 0}},
    {{-3, -2, -3, 0, kUv}, {-3, -2, -2, kUv, kUv}, {-3, -3, -3, 0, 0}, {-3, -3, -2, kUv, 0}},
    {{-2, -2, -2, kUv, kUv}, {-2, -2, -3, 0, kUv}, {-2, -3, -2, kUv, 0}, {-2, -3, -3, 0, 0}},
};

// Exact float comparison, used where positions and normals must come back bit for bit as given.
bool Same(Vec3 a, Vec3 b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Reads a T at a byte offset of the file in host byte order. memcpy is used because record offsets
// such as 284 + 14 * r are not aligned for float or uint32_t.
template <class T>
T ReadAt(const std::string& bytes, size_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

// A scene without a window; building leaves nothing behind for the next test.
struct Building : ::testing::Test {
  // Constructed with no window, so only the build bookkeeping runs; each test gets a fresh scene.
  std::unique_ptr<Rainbows3D> scene = std::make_unique<Rainbows3D>(nullptr);
  // BuildObjectIndex is global and shared by every scene. Resetting it keeps a build that one test
  // left open or failed from catching the next test's vertices.
  ~Building() override { BuildObjectIndex = -1; }

  ObjectSlot& Slot(int n) { return scene->objects[n]; }
  // The first part of slot n, where a build puts its frames.
  MeshObjectX& Part(int n) { return Slot(n).parts[0]; }
  // Vertex i sits at (i, i % 2, 0), a zigzag, so any three consecutive vertices make a
  // non-degenerate strip triangle.
  void AddVertices(int count, uint32_t colour = kRed) {
    for (int i = 0; i < count; ++i)
      ObjectAddVertex(*scene, float(i), float(i % 2), 0, 0, 0, colour);
  }
  // Object 2: two frames of one strip each.
  void BuildTwoFrameStrip(int verticesPerFrame) {
    ::testing::internal::CaptureStdout();
    // Mode 1 opens the frame with a strip marker, so each frame's stream holds that marker plus
    // verticesPerFrame records.
    ObjectStart(*scene, 2, 1);
    AddVertices(verticesPerFrame);
    // Frame 1 gets its own first record, so both frames reach the same node count, which ObjectEnd
    // requires.
    ObjectSelectFrame(*scene, 1);
    AddVertices(verticesPerFrame);
    // An ASSERT inside a void helper only returns from the helper; the calling test carries on
    // after a failed end.
    ASSERT_TRUE(ObjectEnd(*scene));
    ::testing::internal::GetCapturedStdout();
  }
};

TEST_F(Building, SingleVoxelWritesTheGoldenModelFile) {
  ::testing::internal::CaptureStdout();
  // Object 1 in strip mode: record 0 is the start marker, and each ObjectAddBreak below adds
  // another marker before the face's four corners, giving 1 + 6 × 5 = 31 records.
  ObjectStart(*scene, 1, 1);
  for (const auto& face : kVoxelFaces) {
    ObjectAddBreak(*scene, 1);
    for (const Corner& c : face) ObjectAddVertex(*scene, c.x, c.y, c.z, c.u, c.v, kRed);
  }
  ASSERT_TRUE(ObjectEnd(*scene));
  const std::string printed = ::testing::internal::GetCapturedStdout();
  // Each added vertex prints a line ending in the stream's record count after the add. The first
  // corner follows the start marker and the first break, so it prints 3, and the last corner
  // prints 31.
  EXPECT_EQ(printed.substr(0, 16), "0 3\n0 4\n0 5\n0 6\n");
  EXPECT_EQ(printed.substr(printed.size() - 5), "0 31\n");
  // Six quads, each a strip of four corners that gives two triangles of three corners.
  EXPECT_EQ(WorkingRecordCount(Part(1)), 6 * 2 * 3);

  TempDir dir;
  const std::string path = dir.Child("one.kmo");
  ASSERT_EQ(SaveKmoModel(Part(1), path.c_str()), 1);
  const std::string file = TempDir::ReadBytes(path);
  // 718 bytes = 24 header bytes + 2 colours × 4 + 31 uv pairs × 8 + a 4-byte record count + 31
  // data records × 14.
  ASSERT_EQ(file.size(), 718u);
  EXPECT_EQ(ReadAt<uint32_t>(file, 0), 0x00C6B317u);
  EXPECT_EQ(ReadAt<double>(file, 4), 2.0);
  EXPECT_EQ(ReadAt<uint32_t>(file, 12), 1u);   // frames
  EXPECT_EQ(ReadAt<uint32_t>(file, 16), 2u);   // colours
  EXPECT_EQ(ReadAt<uint32_t>(file, 20), 31u);  // records
  // Colour table entry 0 is the strip marker's colour and entry 1 is the corners' red; data
  // records index this table with one byte.
  EXPECT_EQ(ReadAt<uint32_t>(file, 24), kBreakStrip);
  EXPECT_EQ(ReadAt<uint32_t>(file, 28), kRed);
  // The record count again, ahead of the single frame's data records, which start at 284.
  EXPECT_EQ(ReadAt<uint32_t>(file, 280), 31u);
  for (int record = 0; record < 31; ++record) {
    SCOPED_TRACE(record);
    // The uv pairs start right after the colour table at 32. Each data record is 14 bytes: three
    // position floats, a normal index byte at +12 and a colour index byte at +13.
    const size_t uv = 32 + 8 * size_t(record), data = 284 + 14 * size_t(record);
    const float u = ReadAt<float>(file, uv), v = ReadAt<float>(file, uv + 4);
    const Vec3 p{ReadAt<float>(file, data), ReadAt<float>(file, data + 4),
                 ReadAt<float>(file, data + 8)};
    const uint8_t colourIndex = uint8_t(file[data + 13]);
    // Markers are records 0 and 1, then every fifth record: 6, 11, 16, 21 and 26.
    const bool marker = record < 2 || (record - 1) % 5 == 0;
    if (marker) {
      EXPECT_EQ(u, 0.0f);
      EXPECT_EQ(v, 0.0f);
      EXPECT_TRUE(Same(p, Vec3{}));
      EXPECT_EQ(colourIndex, 0);
      continue;
    }
    // Any record past the first two maps to face (r - 2) / 5 and corner (r - 2) % 5. For example,
    // record 7 is face 1, corner 0; the marker slot at corner 4 was skipped above.
    const int face = (record - 2) / 5, corner = (record - 2) % 5;
    const Corner& c = kVoxelFaces[face][corner];
    EXPECT_EQ(u, c.u);
    // The file stores v negated, as the build stream does.
    EXPECT_EQ(v, -c.v);
    EXPECT_TRUE(std::signbit(v));  // v = 0 is stored as -0.0
    EXPECT_TRUE(Same(p, Vec3{c.x, c.y, c.z}));
    EXPECT_EQ(colourIndex, 1);
    // Smooth normals of a cube corner point along its diagonal, away from the centre.
    const Vec3 diagonal = NormaliseOrKeep(p - Vec3{-2.5f, -2.5f, -2.5f});
    // The stored normal is a byte index into KmoNormalTable, so it only approximates the smooth
    // normal; the 0.9 bound on the dot product allows for that rounding.
    const Vec3 stored = KmoNormalTable[uint8_t(file[data + 12])];
    EXPECT_GT(Dot(stored, diagonal), 0.9f);
  }
}

TEST_F(Building, FrameOfAnotherLengthIsRefusedWithItsCounts) {
  ::testing::internal::CaptureStdout();
  DebugCapture capture;
  // With 8 extra vertices, frame 1 has nine records against frame 0's ten, and the build is
  // refused; with 9 it has ten and is kept. Refused or kept, the build index ends cleared.
  for (int extra : {8, 9}) {
    ObjectStart(*scene, 3, 1);
    AddVertices(9);
    ObjectSelectFrame(*scene, 1);
    AddVertices(extra);
    EXPECT_EQ(ObjectEnd(*scene), extra == 9);
    EXPECT_EQ(Slot(3).inUse, extra == 9 ? 1 : 0);
    EXPECT_EQ(BuildObjectIndex, -1);
  }
  ::testing::internal::GetCapturedStdout();
  // Only the refused build writes a debug line, and its counts include each frame's first record.
  EXPECT_EQ(capture.lines, std::vector<std::string>{
                               "TXFrame 1 has 9 nodes, but must have (like frame 0) 10 nodes\n"});
  // The refused object keeps its frames as built.
  ObjectStart(*scene, 3, 1);
  // ObjectStart leaves slot 3 with a single frame, whatever the kept build held.
  EXPECT_EQ(Part(3).frames.count(), 1);
}

TEST_F(Building, SmallObjectsAndVertexFields) {
  ::testing::internal::CaptureStdout();
  ObjectStart(*scene, 0, 1);
  AddVertices(1);
  // A start marker and one vertex are too few to keep: the end answers false and the slot stays
  // free.
  EXPECT_FALSE(ObjectEnd(*scene));
  EXPECT_EQ(Slot(0).inUse, 0);

  ObjectStart(*scene, 0, 1);
  AddVertices(2);
  EXPECT_TRUE(ObjectEnd(*scene));
  // Two vertices are kept but form no triangle.
  EXPECT_EQ(Part(0).frames[0].triangles.count(), 0);

  // Mode 0 opens with a triangle-list marker. The normal set next applies to the vertices added
  // after it, not to the marker.
  ObjectStart(*scene, 0, 0);
  SetBuildVertexNormal(*scene, 0, 1, 0);
  ObjectAddVertex(*scene, 1, 2, 3, 0.5f, 0.25f, 0x000000FF);
  ObjectAddVertex(*scene, 0, 0, 0, 0, 0, 0xFFFFFFFC);
  // A negative frame number is ignored, and the build stays on frame 0.
  ObjectSelectFrame(*scene, -1);
  EXPECT_EQ(scene->frameBeingBuilt, 0);
  // The lines of all three builds: one vertex prints 2, and two vertices print 2 and 3, because
  // record 0 is the marker each time.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "0 2\n0 2\n0 3\n0 2\n0 3\n");
  const GrowArray<MeshVertex>& stream = Part(0).frames[0].buildStream;
  ASSERT_EQ(stream.count(), 3);
  EXPECT_EQ(stream[0].colour, kBreakTriangleList);
  EXPECT_TRUE(Same(stream[0].normal, Vec3{}));
  // v is stored negated in the build stream, so 0.25 becomes -0.25.
  EXPECT_EQ(stream[1].v, -0.25f);
  EXPECT_TRUE(Same(stream[1].normal, Vec3{0, 1, 0}));
  // A top byte of 0 still gives alpha 1.
  EXPECT_EQ((std::vector<float>(stream[1].rgba, stream[1].rgba + 4)),
            (std::vector<float>{1, 0, 0, 1}));
  EXPECT_EQ((std::vector<float>(stream[2].rgba, stream[2].rgba + 4)),
            (std::vector<float>{1, 1, 1, 1}));
}

TEST_F(Building, IdleCallsAndObjectNumbersOutsideTheTableTouchNothing) {
  ::testing::internal::CaptureStdout();
  // -1, 4096 and INT32_MIN all lie outside slots 0 to 4095, and none of them starts a build.
  for (int n : {-1, 4096, INT32_MIN}) {
    ObjectStart(*scene, n, 1);
    EXPECT_EQ(BuildObjectIndex, -1);
  }
  // With no build running, vertices, breaks and frame changes are dropped without printing, and
  // the end answers false.
  AddVertices(3);
  ObjectAddBreak(*scene, 1);
  ObjectSelectFrame(*scene, 2);
  EXPECT_FALSE(ObjectEnd(*scene));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  for (const ObjectSlot& slot : scene->objects) ASSERT_TRUE(slot.parts.empty());
}

// Whatever step of a build cannot get its memory, the build fails whole before anything more is
// spent: the slot stays empty, error 7 says why, later vertices are neither kept nor printed and
// the end answers false. Frames the memory could never fill are refused unallocated.
TEST_F(Building, BuildsThatCannotGrowFailWhole) {
  // One way a build can run out of memory partway through.
  struct Case {
    const char* step;
    int64_t allocations;  // that still work; -1: all of them
    std::function<void(Building&)> step3;  // after the start marker and three vertices
    int printed;  // vertex lines of that step and three vertices more
  };
  // The first block holds 512 records. The start marker and three vertices take 4, so 508 more
  // fill it, and the 509th vertex needs the allocation that fails; 508 lines are printed and
  // nothing after.
  const Case cases[] = {
      {"a vertex past the first block", 0, [](Building& b) { b.AddVertices(600); }, 508},
      {"a marker past the first block", 0,
       [](Building& b) {
         // 508 vertices fill the first block exactly, so the marker after them is the record that
         // needs the failed growth.
         b.AddVertices(508);
         ObjectAddBreak(*b.scene, 1);
       },
       508},
      {"a new frame's first record", 0, [](Building& b) { ObjectSelectFrame(*b.scene, 1); }, 0},
      {"frames past the frame block", 0, [](Building& b) { ObjectSelectFrame(*b.scene, 600); }, 0},
      {"the triangle lists", 0, [](Building&) {}, 3},
      {"frame 30000000", -1, [](Building& b) { ObjectSelectFrame(*b.scene, 30000000); }, 0},
      {"frame 2147483646", -1, [](Building& b) { ObjectSelectFrame(*b.scene, 2147483646); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    ::testing::internal::CaptureStdout();
    // Each case rebuilds object 4 with its start marker and three vertices while memory is still
    // free; that output is discarded.
    ObjectStart(*scene, 4, 1);
    AddVertices(3);
    ::testing::internal::GetCapturedStdout();
    ClearLastError();
    // A limit of 0 lets no further GrowArray allocation succeed, and -1 lifts the limit. The limit
    // is lifted again before the slot is checked.
    SetGrowArrayAllocationLimit(c.allocations);
    ::testing::internal::CaptureStdout();
    // The 64 MiB bound on peak growth shows that frames 30000000 and 2147483646 are refused before
    // their frames are allocated, even with no limit set.
    EXPECT_LT(PeakMemoryGrowth([&] { c.step3(*this); }), int64_t(64) << 20);
    AddVertices(3);
    const bool ended = ObjectEnd(*scene);
    SetGrowArrayAllocationLimit(-1);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ended);
    EXPECT_EQ(LastErrorCode, 7);
    EXPECT_TRUE(Slot(4).parts.empty());
    // Only vertex lines printed before the failure count: 508 for the block cases, 0 when the
    // failing step is a frame change, and 3 when only ObjectEnd fails.
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), c.printed);
  }
  // However few allocations the end gets, with normals made or as given, a build ends whole,
  // every frame's triangles made, or fails; and one with all it needs still ends afterwards.
  for (int32_t normalMode : {0, 2}) {
    scene->normalMode = normalMode;
    bool ended = false;
    // Raising the limit one allocation at a time reaches every point where ObjectEnd can run out;
    // the loop stops at the first limit that lets the end finish.
    for (int64_t allocations = 0; !ended; ++allocations) {
      SCOPED_TRACE(testing::Message() << "normal mode " << normalMode << ", " << allocations);
      ::testing::internal::CaptureStdout();
      ObjectStart(*scene, 4, 1);
      // Five vertices after the start marker give three strip triangles, nine corner records, in
      // each of the two frames.
      AddVertices(5);
      ObjectSelectFrame(*scene, 1);
      AddVertices(5);
      ::testing::internal::GetCapturedStdout();
      SetGrowArrayAllocationLimit(allocations);
      ended = ObjectEnd(*scene);
      SetGrowArrayAllocationLimit(-1);
      if (!ended) {
        // A failed end leaves no part behind, not even a half-built one.
        EXPECT_TRUE(Slot(4).parts.empty());
        continue;
      }
      for (const MeshFrame& frame : Part(4).frames) EXPECT_EQ(frame.triangles.count(), 9);
    }
  }
}

TEST_F(Building, StartingAgainEmptiesEveryPartOfTheSlot) {
  ObjectSlot& slot = Slot(5);
  slot.parts.Append(MeshObjectX{});
  slot.parts.Append(MeshObjectX{});
  // Leftovers from an earlier build: two parts and the several-parts flag.
  slot.severalParts = 1;
  // Starting a build empties the slot down to one fresh part and points the build index at it.
  ObjectStart(*scene, 5, 1);
  EXPECT_EQ(slot.parts.count(), 1);
  EXPECT_EQ(slot.severalParts, 0);
  EXPECT_EQ(BuildObjectIndex, 5);
}

TEST_F(Building, FinishedListsHoldNoSlackAndReleasedStreamsKeepOnlyAStub) {
  // 601 records per frame exceed the 512-record first block, so the lists grew and would hold
  // slack unless the end trims them.
  BuildTwoFrameStrip(600);
  MeshObjectX& part = Part(2);
  for (const GrowArray<MeshVertex>* list :
       {&part.frames[0].buildStream, &part.frames[0].triangles, &part.triangles}) {
    EXPECT_EQ(list->capacity(), list->count());
  }
  const int32_t triangleRecords = part.frames[1].triangles.count();
  // 4096 is outside the table and is ignored.
  ObjectReleaseBuildStreams(*scene, 2);
  ObjectReleaseBuildStreams(*scene, 4096);
  for (const MeshFrame& frame : part.frames) {
    // Each released build stream shrinks to a three-record stub, while the triangle lists are
    // kept.
    EXPECT_EQ(frame.buildStream.count(), 3);
    EXPECT_EQ(frame.buildStream.capacity(), 3);
    EXPECT_EQ(frame.triangles.count(), triangleRecords);
  }
  // The working list matches one frame's triangle records.
  EXPECT_EQ(WorkingRecordCount(part), triangleRecords);
}

TEST_F(Building, DroppingVertexDataKeepsAStubAndTheWorkingList) {
  BuildTwoFrameStrip(6);
  const int working = WorkingRecordCount(Part(2));
  // Dropping vertex data keeps only the first frame; 4096 is ignored.
  ObjectDropVertexData(*scene, 2);
  ObjectDropVertexData(*scene, 4096);
  MeshObjectX& part = Part(2);
  ASSERT_EQ(part.frames.count(), 1);
  EXPECT_EQ(part.frames[0].buildStream.count(), 3);
  // Frame 0's triangle list shrinks to a single record, while the working list is untouched.
  EXPECT_EQ(part.frames[0].triangles.count(), 1);
  EXPECT_TRUE(part.colourTable.empty());
  EXPECT_EQ(part.triangles.count(), working);
  TempDir dir;  // what is left cannot be read back, so it is not written
  // For the stub, SaveKmoModel answers 0 and writes no file.
  EXPECT_EQ(SaveKmoModel(part, dir.Child("stub.kmo").c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.Child("stub.kmo")));
}

// Released and dropped streams are one stub state: the file would hold a few records of a large
// model and load without complaint, and normals would triangulate the stub over the real lists.
TEST_F(Building, StubStreamsAreNeitherSavedNorGivenNormals) {
  TempDir dir;
  const std::string path = dir.Child("stub.kmo");
  // Each pass rebuilds object 2 from scratch through ObjectStart, so the second cut works on fresh
  // streams.
  for (void (*cut)(Rainbows3D&, int32_t) : {ObjectReleaseBuildStreams, ObjectDropVertexData}) {
    BuildTwoFrameStrip(300);
    cut(*scene, 2);
    const int32_t working = WorkingRecordCount(Part(2));
    // On stub streams, asking for normals and tangents changes nothing: tangentsDone stays 0 and
    // the working list keeps its count.
    PrepareMeshNormals(Part(2), true, true, true);
    EXPECT_EQ(Part(2).tangentsDone, 0);
    EXPECT_EQ(WorkingRecordCount(Part(2)), working);
    EXPECT_EQ(SaveObjectFile(*scene, path.c_str(), 2), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

TEST_F(Building, ACopiedPartEqualsItsSourceAndOutlivesIt) {
  BuildTwoFrameStrip(6);
  MeshObjectX& source = Part(2);
  // Builds the working list so the copy has one to carry.
  WorkingList(source);
  source.edges.Append(ShadowEdge{1, 1});
  source.facing.Append(1);
  MeshObjectX copy;
  // MeshObjectXAssign returns its target, as an assignment operator does.
  EXPECT_EQ(&MeshObjectXAssign(copy, source), &copy);
  // Encoded before the source is cleared, so the copy can be compared with it afterwards.
  const std::vector<uint8_t> file = EncodeKmoModel(source);
  const int32_t working = WorkingRecordCount(source);
  // Once the source is cleared, the copy must still hold its own encoding, triangles and lists.
  ClearMeshObjectX(source, true);
  EXPECT_EQ(EncodeKmoModel(copy), file);
  EXPECT_EQ(copy.triangles.count(), working);
  EXPECT_EQ(copy.frames[1].triangles.count(), working);
  // One edge and one facing entry were appended, so a sum of 3 expects both lists and the colour
  // flag to carry over.
  EXPECT_EQ(copy.hasColours + copy.edges.count() + copy.facing.count(), 3u);
}

}  // namespace
