// The face count, the memory estimate and the refusal.
#include "tool/face_memory.h"

#include <algorithm>
#include <string>

#include "gfx3d/mesh_object.h"
#include "platform/process_memory.h"
#include "tool/run_end.h"
#include "tool/tool_globals.h"

namespace {

// A face takes up to twelve vertex records at the run's peaks: when the model is ended, its strip
// in the build stream (a marker and four vertices) beside its two triangles (six vertices), with
// its OBJ numbers and the smooth normals' work, under 90 bytes on the largest boxes measured;
// when the viewer first draws it, its triangles and the GL driver's copy of them. A 64^3
// checkerboard (786,432 faces) peaks 1,196 bytes a face above the tool's start.
constexpr int64_t kBytesPerFace = 12 * int64_t(sizeof(MeshVertex)) + 90;
// The OBJ and model writers' buffers.
constexpr int64_t kWriterBytes = int64_t(4) << 20;
constexpr int64_t kMegabyte = int64_t(1) << 20;

// A voxel's face on one side is emitted when the cell on that side is empty, unless it is taken
// into the face of the voxel before it on the run's axis: same index, its side open too.
int32_t StartsFace(double index, double side, bool mergeable, double before, double beforeSide) {
  return side == 0 && !(mergeable && before == index && beforeSide == 0);
}

}  // namespace

double CountFaces() {
  const ToolState& g = ToolGlobals;
  const bool merging = g.ReduceFaces == 1;
  // The emitter's runs end at the box size along x, and also at the last layer along z.
  const double xRunEnd = g.GridSizeY, zRunEnd = std::min(g.GridSizeY, g.GridSizeZ);
  double faces = 0;
  for (double y = 1; y <= g.GridSizeY; ++y) {
    for (double z = 1; z <= g.GridSizeZ; ++z) {
      const VoxelLine row = VoxelRowAlongX(y, z), front = VoxelRowAlongX(y, z - 1),
                      back = VoxelRowAlongX(y, z + 1), above = VoxelRowAlongX(y + 1, z),
                      below = VoxelRowAlongX(y - 1, z);
      const bool zMerging = merging && z <= zRunEnd;
      for (double x = 1; x <= g.GridSizeX; ++x) {
        const int32_t i = int32_t(x);
        const double v = row[i];
        if (v == 0) continue;
        const bool xMerging = merging && x <= xRunEnd;
        faces += StartsFace(v, front[i], xMerging, row[i - 1], front[i - 1]) +
                 StartsFace(v, back[i], xMerging, row[i - 1], back[i - 1]) + (above[i] == 0) +
                 (below[i] == 0) + StartsFace(v, row[i - 1], zMerging, front[i], front[i - 1]) +
                 StartsFace(v, row[i + 1], zMerging, front[i], front[i + 1]);
      }
    }
  }
  return faces;
}

int64_t FaceBuildBytes(double faces) {
  return int64_t(faces) * kBytesPerFace + kWriterBytes;
}

void EndWhenFacesDoNotFit() {
  const double faces = CountFaces();
  const int64_t needed = FaceBuildBytes(faces), left = platform::MemoryLeftForProcess();
  if (needed <= left) return;
  EndToolRun("Not enough memory for " + std::to_string(int64_t(faces)) + " faces: about " +
                 std::to_string((needed + kMegabyte - 1) / kMegabyte) + " MB needed, " +
                 std::to_string(left / kMegabyte) + " MB available",
             kOutOfMemoryError);
}
