// What loading one model file may build: its frames, their records and the triangle lists made
// from them, with the lists that hold them. A load stays within a floor plus so much memory per
// byte of its file; a file that would need more is refused as a bad one is.
#pragma once

#include <cstdint>

#include "gfx3d/mesh_object.h"

inline constexpr int64_t kModelLoadFloorBytes = int64_t(1) << 20;
inline constexpr int64_t kModelLoadBytesPerFileByte = 128;

inline constexpr int64_t ModelLoadLimit(int64_t fileBytes) {
  return kModelLoadFloorBytes + kModelLoadBytesPerFileByte * fileBytes;
}

// One frame of `records` build records whose runs make `triangleCorners` triangle corners.
inline constexpr int64_t FrameLoadCost(int64_t records, int64_t triangleCorners) {
  return int64_t(sizeof(MeshFrame)) + (records + triangleCorners) * int64_t(sizeof(MeshVertex));
}

// What a loaded model holds: its frames with their records and triangle lists, and its colours.
inline int64_t LoadedModelBytes(const MeshObject& mesh) {
  int64_t bytes = int64_t(mesh.colourTable.capacity()) * int64_t(sizeof(uint32_t));
  for (const MeshFrame& frame : mesh.frames) {
    bytes += FrameLoadCost(frame.buildStream.capacity(), frame.triangles.capacity());
  }
  return bytes;
}
