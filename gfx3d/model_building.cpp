// The object under construction and its build streams.
#include "gfx3d/model_building.h"

#include <charconv>
#include <cstdio>
#include <new>
#include <string>

#include "core/last_error.h"
#include "gfx3d/mesh_gpu.h"
#include "gfx3d/mesh_normals.h"
#include "gfx3d/object_geometry.h"
#include "gfx3d/scene.h"
#include "platform/process_memory.h"

int32_t BuildObjectIndex = -1;

namespace {

constexpr int32_t kOutOfMemory = 7;

// The "frame vertices" line each added vertex prints, formatted without printf's parsing: a big
// model prints one per vertex.
void PrintVertexLine(int32_t frame, int32_t vertices) {
  constexpr int kWidest = 11;  // "-2147483648"
  char line[2 * kWidest + 2];
  char* end = std::to_chars(line, line + kWidest, frame).ptr;
  *end++ = ' ';
  end = std::to_chars(end, end + kWidest, vertices).ptr;
  *end++ = '\n';
  std::fwrite(line, 1, size_t(end - line), stdout);
}

// Part 0 of the object being built, or null while idle (or when its slot was emptied since).
MeshObjectX* BuildPart(Rainbows3D& scene) {
  ObjectSlot* slot = FindObjectSlot(scene, BuildObjectIndex);
  if (!slot || slot->parts.empty()) return nullptr;
  return &slot->parts[0];
}

MeshFrame* BuildFrame(Rainbows3D& scene) {
  MeshObjectX* part = BuildPart(scene);
  if (!part || scene.frameBeingBuilt >= part->frames.count()) return nullptr;
  return &part->frames[scene.frameBeingBuilt];
}

// A build that could not grow keeps nothing of what it held: the slot is emptied, so the calls
// that follow add nothing and the end fails, and the error code says why.
void FailBuild(ObjectSlot& slot) {
  EmptyObjectSlot(slot, true);
  SetLastErrorCode(kOutOfMemory);
}

void FailBuild(Rainbows3D& scene) {
  if (ObjectSlot* slot = FindObjectSlot(scene, BuildObjectIndex)) FailBuild(*slot);
}

// Every frame a finished object holds has been filled, and a stream's first block has room for
// the minimum of records: frames past what that costs in the memory left can never all be filled.
bool FramesFit(int64_t newFrames) {
  const int64_t perFrame =
      int64_t(sizeof(MeshFrame)) + int64_t(kGrowMinimum) * int64_t(sizeof(MeshVertex));
  return newFrames <= platform::MemoryLeftForProcess() / perFrame;
}

// Frames up to `frame` exist afterwards; false, with nothing allocated when they cannot fit.
bool MakeFramesUpTo(GrowArray<MeshFrame>& frames, int32_t frame) {
  const int64_t wanted = int64_t(frame) + 1;
  if (!FramesFit(wanted - frames.count()) || !frames.Reserve(wanted)) return false;
  while (frames.count() < wanted) frames.Append(MeshFrame{});
  return true;
}

uint32_t BreakCode(int32_t mode) {
  if (mode == 0) return kBreakTriangleList;
  if (mode == 2) return kBreakFan;
  return kBreakStrip;
}

bool FramesMatchFirst(const MeshObjectX& part) {
  const int32_t first = part.frames[0].buildStream.count();
  for (int32_t i = 0; i < part.frames.count(); ++i) {
    const int32_t count = part.frames[i].buildStream.count();
    if (count == first) continue;
    DebugOut(("Frame " + std::to_string(i) + " has " + std::to_string(count) +
              " nodes, but must have (like frame 0) " + std::to_string(first) + " nodes\n")
                 .c_str());
    return false;
  }
  return true;
}

bool FinishPart(Rainbows3D& scene, ObjectSlot& slot, MeshObjectX& part) {
  slot.severalParts = 0;
  if (part.frames.empty() || part.frames[0].buildStream.count() < 3) {
    ClearMeshObjectX(part, true);
    slot.inUse = 0;
    return false;
  }
  slot.inUse = 1;
  if (!FramesMatchFirst(part)) {
    slot.inUse = 0;
    return false;
  }
  // Nothing is added to a finished object, so its streams give their growth slack back.
  for (MeshFrame& frame : part.frames) frame.buildStream.ShrinkToFit();
  BuildColourTable(part);
  // The normals triangulate what they prepare. Triangles left out for want of memory would draw
  // a model that is not the one built.
  bool whole = true;
  if (scene.normalMode == 1 || scene.normalMode == 2) {
    whole = PrepareMeshNormals(part, true, scene.normalMode == 2, false);
  }
  if (whole && WorkingRecordCount(part) == 0) whole = TriangulateBuildStream(part);
  if (!whole) throw std::bad_alloc();
  ComputeFrameBounds(part);
  return true;
}

}  // namespace

void ObjectStart(Rainbows3D& scene, int32_t object, int32_t breakMode) {
  ObjectSlot* slot = FindObjectSlot(scene, object);
  if (!slot) return;
  scene.frameBeingBuilt = 0;
  BuildObjectIndex = -1;
  EmptyObjectSlot(*slot, false);
  if (!slot->parts.Append(MeshObjectX{}) || !slot->parts[0].frames.Append(MeshFrame{})) {
    FailBuild(*slot);
    return;
  }
  BuildObjectIndex = object;
  scene.buildVertex.normal = {0, 0, 1};
  ObjectAddBreak(scene, breakMode);
}

void ObjectSelectFrame(Rainbows3D& scene, int32_t frame) {
  MeshObjectX* part = BuildPart(scene);
  if (frame < 0 || !part) return;
  GrowArray<MeshFrame>& frames = part->frames;
  if (frames.count() <= frame && !MakeFramesUpTo(frames, frame)) return FailBuild(scene);
  GrowArray<MeshVertex>& stream = frames[frame].buildStream;
  const GrowArray<MeshVertex>& first = frames[0].buildStream;
  if (stream.empty() && !first.empty() && !stream.Append(MeshVertex(first[0]))) {
    return FailBuild(scene);
  }
  scene.frameBeingBuilt = frame;
}

void SetBuildVertexNormal(Rainbows3D& scene, float x, float y, float z) {
  if (BuildPart(scene)) scene.buildVertex.normal = {x, y, z};
}

void ObjectAddVertex(Rainbows3D& scene, float x, float y, float z, float u, float v,
                     uint32_t colour) {
  MeshFrame* frame = BuildFrame(scene);
  if (!frame) return;
  MeshVertex& vertex = scene.buildVertex;
  vertex.position = {x, y, z};
  vertex.u = u;
  vertex.v = -v;
  SetVertexColour(vertex, colour, vertex.colourIndex);
  if (!frame->buildStream.Append(vertex)) return FailBuild(scene);
  PrintVertexLine(scene.frameBeingBuilt, frame->buildStream.count());
}

void ObjectAddBreak(Rainbows3D& scene, int32_t mode) {
  MeshFrame* frame = BuildFrame(scene);
  if (!frame) return;
  MeshVertex marker;
  SetVertexColour(marker, BreakCode(mode), 0);
  if (!frame->buildStream.Append(marker)) FailBuild(scene);
}

bool ObjectEnd(Rainbows3D& scene) {
  ObjectSlot* slot = FindObjectSlot(scene, BuildObjectIndex);
  BuildObjectIndex = -1;
  if (!slot) return false;
  if (slot->parts.empty()) {
    slot->inUse = 0;
    return false;
  }
  try {
    return FinishPart(scene, *slot, slot->parts[0]);
  } catch (const std::bad_alloc&) {
    FailBuild(*slot);
    return false;
  }
}
