// The mesh record's storage and its colour table.
#include "gfx3d/mesh_object.h"

#include <algorithm>
#include <new>
#include <unordered_map>
#include <utility>

// The channels are bytes of 0x00BBGGRR. Example: 0x0000FF80 gives r = 128/255 ≈ 0.502, g = 1, b =
// 0. Alpha is always 1.
void SetVertexColour(MeshVertex& vertex, uint32_t colour, int32_t colourIndex) {
  vertex.colour = colour;
  vertex.colourIndex = colourIndex;
  if (IsBreak(colour)) {
    vertex.rgba[0] = vertex.rgba[1] = vertex.rgba[2] = vertex.rgba[3] = 1.0f;
    return;
  }
  vertex.rgba[0] = float(colour & 0xFF) / 255.0f;
  vertex.rgba[1] = float((colour >> 8) & 0xFF) / 255.0f;
  vertex.rgba[2] = float((colour >> 16) & 0xFF) / 255.0f;
  vertex.rgba[3] = 1.0f;
}

namespace {

// The growth is set before the copy so the copy's block is sized by it.
bool AssignVertices(GrowArray<MeshVertex>& dest, const GrowArray<MeshVertex>& src) {
  dest.SetGrowth(1, 1);
  return dest.AssignCopy(src);
}

}  // namespace

bool FrameRecordAssign(MeshFrame& dest, const MeshFrame& src) {
  if (&dest == &src) return true;
  // When the build stream cannot be copied, && skips the triangle copy, yet radius and centre are
  // still copied.
  bool complete = AssignVertices(dest.buildStream, src.buildStream) &&
                  AssignVertices(dest.triangles, src.triangles);
  dest.radius = src.radius;
  dest.centre = src.centre;
  return complete;
}

MeshObject& MeshObjectAssign(MeshObject& dest, const MeshObject& src) {
  if (&dest == &src) return dest;
  dest.frames.Clear(false);
  dest.frames.SetGrowth(kGrowStep, kGrowMinimum);
  // When Reserve fails, the frames stay empty while the rest of the mesh is still copied. Each
  // frame is appended even when its own copy came up short.
  if (dest.frames.Reserve(src.frames.count())) {
    for (const MeshFrame& frame : src.frames) {
      MeshFrame copy;
      FrameRecordAssign(copy, frame);
      dest.frames.Append(std::move(copy));
    }
  }
  dest.triangles.AssignCopy(src.triangles);
  dest.workingListIsFrame0 = src.workingListIsFrame0;
  dest.colourTable.AssignCopy(src.colourTable);
  dest.normalsDone = src.normalsDone;
  dest.tangentsDone = src.tangentsDone;
  dest.streamsAreStubs = src.streamsAreStubs;
  return dest;
}

void MeshObjectClear(MeshObject& mesh, bool freeStorage) {
  mesh.colourTable.Clear(freeStorage);
  mesh.triangles.Clear(freeStorage);
  mesh.workingListIsFrame0 = 0;
  for (MeshFrame& frame : mesh.frames) {
    frame.buildStream.Clear(freeStorage);
    frame.triangles.Clear(freeStorage);
  }
  mesh.frames.Clear(freeStorage);
  // Zeroed flags make a refilled mesh get its normals and tangents again.
  mesh.normalsDone = 0;
  mesh.tangentsDone = 0;
  mesh.streamsAreStubs = false;
}

void BuildColourTable(MeshObject& mesh) {
  mesh.colourTable.Clear(false);
  // Colour -> first index: the same answers as searching the table from its start.
  std::unordered_map<uint32_t, int32_t> firstIndex;
  const auto indexOf = [&](uint32_t colour) {
    if (auto found = firstIndex.find(colour); found != firstIndex.end()) return found->second;
    const int32_t index = mesh.colourTable.count();
    // The throw keeps the map and the table in step: no index is handed out for an entry that was
    // never stored.
    if (!mesh.colourTable.Append(colour)) throw std::bad_alloc();
    firstIndex.emplace(colour, index);
    return index;
  };
  // A strip's records share its colour and strips are parted by break records, so the last two
  // answers are tried first.
  struct Answer {
    uint32_t colour;
    int32_t index;
  };
  // recent[0] is the latest answer. Example for colours A A B A: A is looked up (index 0), A hits
  // recent[0], B is looked up (index 1) and recent becomes [B, A], then the last A matches
  // recent[1] and is swapped to the front with no lookup.
  Answer recent[2] = {};
  int32_t known = 0;
  for (MeshFrame& frame : mesh.frames) {
    for (MeshVertex& vertex : frame.buildStream) {
      if (known > 1 && vertex.colour == recent[1].colour) {
        std::swap(recent[0], recent[1]);
      } else if (known == 0 || vertex.colour != recent[0].colour) {
        recent[1] = recent[0];
        recent[0] = {vertex.colour, indexOf(vertex.colour)};
        known = std::min(known + 1, 2);
      }
      vertex.colourIndex = recent[0].index;
    }
  }
}
