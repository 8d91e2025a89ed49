// The tool's globals: the static set-up at program start, the tear-down at exit and the two
// set-ups the main program runs.
#include "tool/tool_globals.h"

#include <new>

#include "core/number_text.h"
#include "platform/process_memory.h"
#include "tool/run_end.h"

// The global is built during static initialization, when its constructor sizes the four palette
// arrays. The voxel box waits for MakeToolArrays.
ToolState ToolGlobals;

namespace {

void ReleaseNumberArrays(ToolState& s) {
  for (DimArray* a : {&s.Voxels, &s.PaletteColors, &s.PaletteRed, &s.PaletteGreen, &s.PaletteBlue}) {
    ArrayRelease(*a);
  }
}

}  // namespace

ToolState::ToolState() {
  for (DimArray* a : {&PaletteColors, &PaletteRed, &PaletteGreen, &PaletteBlue}) {
    ArrayDimNumberExact(*a, kPaletteEntries, 0, 0, 0);
  }
}

ToolState::~ToolState() {
  ReleaseNumberArrays(*this);
}

void InitToolGlobals() {
  ToolState& g = ToolGlobals;
  g.QuitViewer = g.SpinAngle = g.ViewObject = 0;
  // OBJ vertex numbers start at 1, and ReduceFaces 1 makes the emitter merge faces.
  g.ObjectCount = g.ReduceFaces = g.NextObjVertex = 1;
}

void MakeToolArrays() {
  ToolState& g = ToolGlobals;
  // The box is one block, which the array would fail to get without a word.
  constexpr int64_t kBoxBytes =
      int64_t(kVoxelAxisCells) * kVoxelAxisCells * kVoxelAxisCells * int64_t(sizeof(double));
  // The box is 257 cubed, or 16,974,593 cells, which is 135,796,744 bytes. That size is checked
  // with 1 MiB to spare before the array is asked for it.
  if (kBoxBytes + (int64_t(1) << 20) > platform::MemoryLeftForProcess()) {
    EndOnExhaustedMemory("making the voxel box");
  }
  ArrayDimNumber(g.Voxels, kVoxelAxisCells, kVoxelAxisCells, kVoxelAxisCells, 0);
  g.VoxelsMayHoldCells = false;
  // A new model's vertices are numbered from 1 again, and its lists start empty.
  g.NextObjVertex = 1;
  EmptyObjLists();
}

void EmptyObjLists() {
  ToolState& g = ToolGlobals;
  for (ObjNumberList* list : {&g.ObjPositions, &g.ObjTexCoords, &g.ObjNormals, &g.ObjMaterialLines}) {
    list->Release();
  }
  g.ObjFaceLines.Release();
}

void ReleaseVoxels() {
  ArrayRelease(ToolGlobals.Voxels);
  ToolGlobals.VoxelsMayHoldCells = false;
}

double& ToolNumberAt(DimArray& a, double i0, double i1, double i2) {
  return *ArrayNumberAt(a, TruncToI32(i0), TruncToI32(i1), TruncToI32(i2));
}

Str& ToolStringAt(DimArray& a, double i0) {
  return *ArrayStringAt(a, TruncToI32(i0));
}

double& VoxelAt(double x, double y, double z) {
  // The flag is set on every access, reads included, since the caller may write through the
  // returned reference.
  ToolGlobals.VoxelsMayHoldCells = true;
  return ToolNumberAt(ToolGlobals.Voxels, x, y, z);
}

namespace {

VoxelLine LineFrom(double* first, double* last) {
  // The step between cells comes from the two checked ends. If cell 256 lies 65,792 doubles past
  // cell 0, the stride is 65,792 / 256 = 257.
  return {first, (last - first) / (kVoxelAxisCells - 1)};
}

}  // namespace

VoxelLine VoxelRowAlongX(double y, double z) {
  return LineFrom(&VoxelAt(0, y, z), &VoxelAt(kVoxelAxisCells - 1, y, z));
}

VoxelLine VoxelColumnAlongY(double x, double z) {
  return LineFrom(&VoxelAt(x, 0, z), &VoxelAt(x, kVoxelAxisCells - 1, z));
}

VoxelLine VoxelLineAlongZ(double x, double y) {
  return LineFrom(&VoxelAt(x, y, 0), &VoxelAt(x, y, kVoxelAxisCells - 1));
}

void ResetToolStateForTests() {
  ToolState& g = ToolGlobals;
  // Destroying the global and rebuilding it in place reruns the constructor on the same object, so
  // the palette arrays are sized afresh and every field takes its default again.
  g.~ToolState();
  new (&g) ToolState();
}
