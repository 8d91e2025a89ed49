// Triangulation of build streams, the cel-shading ramp and its texture, and the part's GL names.
#include "gfx3d/mesh_gpu.h"

#include <algorithm>

#include <GL/gl.h>
#include <GL/glext.h>

#include "frame/gl_extensions.h"
#include "gfx3d/scene.h"

// The intensity ramp every part's cel texture is built from. It stays empty until
// FillDefaultCelRamp or SetCelRamp fills it.
GrowArray<uint8_t> CelRamp;

namespace {

enum class RunKind { List, Strip, Fan };

RunKind RunOfBreak(uint32_t code) {
  if (code == kBreakTriangleList) return RunKind::List;
  if (code == kBreakStrip) return RunKind::Strip;
  return RunKind::Fan;  // 0xFFFFFFFD and every other break code
}

// Triangles a stream makes: a list takes its records three at a time, strips and fans add one
// per record after their first two.
int32_t CountTriangles(const GrowArray<MeshVertex>& stream) {
  // Records before the first break count as a list. For example, a strip of 5 records gives 3
  // triangles, and a list of 7 gives 2, with the seventh record dropped.
  int64_t triangles = 0;
  int32_t inRun = 0;
  RunKind run = RunKind::List;
  const auto closeRun = [&] {
    triangles += run == RunKind::List ? inRun / 3 : std::max(inRun - 2, 0);
  };
  for (const MeshVertex& record : stream) {
    if (!IsBreak(record.colour)) {
      ++inRun;
      continue;
    }
    closeRun();
    inRun = 0;
    run = RunOfBreak(record.colour);
  }
  closeRun();
  // The clamp keeps three times the returned count within an int32_t.
  return int32_t(std::min<int64_t>(triangles, INT32_MAX / 3));
}

// Reads each record's own colour, which equals its colour-table entry whenever the table covers
// the record. False when the list could not be given its room, so triangles may be missing.
bool TriangulateFrame(MeshFrame& frame) {
  frame.triangles.Clear(false);
  const bool reserved =
      frame.triangles.ReserveExact(3 * int64_t(CountTriangles(frame.buildStream)));
  // These point into buildStream. They stay valid because the stream is not changed while the loop
  // runs.
  const MeshVertex* corner[3] = {};
  int32_t k = 0;
  RunKind run = RunKind::List;
  int32_t parity = 0;
  for (const MeshVertex& record : frame.buildStream) {
    if (IsBreak(record.colour)) {
      k = 0;
      run = RunOfBreak(record.colour);
      if (run == RunKind::Strip) parity = 0;
      continue;
    }
    corner[k++] = &record;
    if (k < 3) continue;
    // If the reserve failed, these appends may fail too. The loop still goes on, and the false
    // return reports the loss.
    for (const MeshVertex* c : corner) frame.triangles.Append(*c);
    if (run == RunKind::List) {
      k = 0;
    } else if (run == RunKind::Fan) {
      k = 2;
      corner[1] = corner[2];
    } else {
      // The parity chooses which corner the newest one replaces, so strip A B C D E gives ABC,
      // CBD, CDE, and the winding alternates as a strip needs.
      k = 2;
      parity ^= 1;
      corner[parity == 1 ? 0 : 1] = corner[2];
    }
  }
  return reserved;
}

// The flag is cleared before copying, so part.triangles is the working list from now on. If the
// reserve fails, that list stays empty.
void CopyWorkingList(MeshObjectX& part) {
  const GrowArray<MeshVertex>& first = part.frames[0].triangles;
  part.workingListIsFrame0 = 0;
  part.triangles.Clear(true);
  part.triangles.SetGrowth(first.growStep(), first.minimum());
  if (!part.triangles.ReserveExact(first.count())) return;
  for (const MeshVertex& vertex : first) part.triangles.Append(vertex);
}

// An entry counts as a real colour when it is neither a break code nor all three channels at 0xFF.
bool UsesRealColour(const GrowArray<uint32_t>& table) {
  for (uint32_t colour : table) {
    if (!IsBreak(colour) && colour != 0x00FFFFFF) return true;
  }
  return false;
}

void DeleteTexture(uint32_t& texture) {
  if (texture != 0) glDeleteTextures(1, &texture);
  texture = 0;
}

void DeleteBuffer(uint32_t& buffer) {
  // The name is zeroed even when the delete function is not loaded.
  if (buffer != 0 && GlExtensionTable.glDeleteBuffersARB) {
    GlExtensionTable.glDeleteBuffersARB(1, &buffer);
  }
  buffer = 0;
}

void DeleteGlNames(MeshObjectX& part) {
  DeleteBuffer(part.staticBuffer);
  part.staticBufferRecords = 0;
  DeleteBuffer(part.streamBuffer);
  DeleteTexture(part.rampTexture);
}

void FillDefaultCelRamp() {
  static constexpr uint8_t kDefault[16] = {100, 160, 160, 160, 160, 160, 160, 207,
                                           255, 255, 255, 255, 255, 255, 255, 255};
  CelRamp.Clear(false);
  for (uint8_t value : kDefault) CelRamp.Append(value);
}

// The result is the smallest power of two at or above the count, so 5 colours give 8 rows and 0
// colours give 1 row. Above 16384 colours, the exact count is used.
int32_t RampHeight(int32_t colours) {
  if (colours > 16384) return colours;
  int32_t height = 1;
  while (height < colours) height *= 2;
  return height;
}

// The width is the smallest power of two from 64 that gives four texels per ramp entry, capped at
// 512. So 16 entries give 64, and 20 entries give 128.
int32_t RampWidth(int32_t rampCount) {
  int32_t width = 64;
  while (width < 4 * rampCount && width < 512) width *= 2;
  return width;
}

// This scales one channel by s/255: a channel of 200 with s = 160 gives 125.
uint8_t Shade(uint32_t colour, int shift, uint32_t s) {
  return uint8_t(((colour >> shift) & 0xFF) * s / 255);
}

}  // namespace

bool MeshObjectX::MeshObjectPrepareBase() {
  return TriangulateBuildStream(*this);
}

// Triangulates every frame, then frees part.triangles and makes frame 0's triangles the working
// list until WorkingList copies them.
bool TriangulateBuildStream(MeshObjectX& part) {
  if (part.frames.empty()) return true;
  bool whole = true;
  for (MeshFrame& frame : part.frames) whole = TriangulateFrame(frame) && whole;
  part.triangles.Clear(true);
  part.workingListIsFrame0 = 1;
  part.hasColours = UsesRealColour(part.colourTable) ? 1 : 0;
  return whole;
}

int32_t WorkingRecordCount(const MeshObject& part) {
  if (part.workingListIsFrame0 && !part.frames.empty()) return part.frames[0].triangles.count();
  return part.triangles.count();
}

// The first call after triangulation copies frame 0, so later changes to frame 0 leave the
// returned list alone.
GrowArray<MeshVertex>& WorkingList(MeshObjectX& part) {
  if (part.workingListIsFrame0 && !part.frames.empty()) CopyWorkingList(part);
  return part.triangles;
}

MeshObjectX& MeshObjectXAssign(MeshObjectX& dest, const MeshObjectX& src) {
  if (&dest == &src) return dest;
  // GL names are not copied, so the destination's own names are released here rather than leaked.
  DeleteGlNames(dest);
  MeshObjectAssign(dest, src);
  dest.hasColours = src.hasColours;
  dest.rampRowStep = src.rampRowStep;
  dest.edges.AssignCopy(src.edges);
  dest.facing.AssignCopy(src.facing);
  return dest;
}

void ClearMeshObjectX(MeshObjectX& part, bool freeStorage) {
  MeshObjectClear(part, freeStorage);
  part.edges.Clear(freeStorage);
  part.facing.Clear(freeStorage);
  part.edges.SetGrowth(64, 64);
  part.facing.SetGrowth(64, 64);
  DeleteGlNames(part);
}

// Each row shades one table entry. Padding rows repeat entry 0, while break codes and an empty
// table give a grey ramp. Column x reads entry x*rampCount/width, so 64 texels over 16 entries
// give 4 texels each.
std::vector<uint8_t> CelRampBlock(const MeshObjectX& part, bool bgraOrder, int32_t& width,
                                  int32_t& height) {
  if (CelRamp.empty()) FillDefaultCelRamp();
  const GrowArray<uint32_t>& table = part.colourTable;
  const int32_t rampCount = CelRamp.count();
  height = RampHeight(table.count());
  width = RampWidth(rampCount);
  std::vector<uint8_t> block(size_t(width) * size_t(height) * 4);
  uint8_t* pixel = block.data();
  for (int32_t row = 0; row < height; ++row) {
    const bool plain = table.empty();
    const uint32_t colour = plain ? 0 : table[row < table.count() ? row : 0];
    for (int32_t x = 0; x < width; ++x, pixel += 4) {
      const uint32_t s = CelRamp[int32_t(int64_t(x) * rampCount / width)];
      uint8_t r = uint8_t(s), g = uint8_t(s), b = uint8_t(s);
      if (!plain && !IsBreak(colour)) {
        r = Shade(colour, 0, s);
        g = Shade(colour, 8, s);
        b = Shade(colour, 16, s);
      }
      pixel[0] = bgraOrder ? b : r;
      pixel[1] = g;
      pixel[2] = bgraOrder ? r : b;
      pixel[3] = 255;
    }
  }
  return block;
}

void MakeCelRampTexture(MeshObjectX& part, bool bgra) {
  // An existing texture is reused. SetCelRamp deletes these textures so the next call rebuilds
  // them from the new ramp.
  if (part.rampTexture != 0) return;
  int32_t width = 0, height = 0;
  const std::vector<uint8_t> block = CelRampBlock(part, bgra, width, height);
  // This is the step from one colour row to the next in texture coordinates; with 8 rows it is
  // 0.125.
  part.rampRowStep = 1.0f / float(height);
  // Unpack state is reset so the tightly packed block is read as laid out. A row of width*4 bytes
  // always meets the 4-byte alignment.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glGenTextures(1, &part.rampTexture);
  glBindTexture(GL_TEXTURE_2D, part.rampTexture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, bgra ? GL_RGBA8 : GL_RGBA, width, height, 0,
               bgra ? GL_BGRA : GL_RGBA, GL_UNSIGNED_BYTE, block.data());
}

void SetCelRamp(Rainbows3D& scene, const uint8_t* values, int32_t n) {
  CelRamp.Clear(false);
  // An empty or negative count leaves one full-brightness entry, so the ramp is never empty.
  if (n < 1) {
    CelRamp.Append(255);
  } else {
    for (int32_t i = 0; i < n; ++i) CelRamp.Append(values[i]);
  }
  for (ObjectSlot& slot : scene.objects) {
    for (MeshObjectX& part : slot.parts) DeleteTexture(part.rampTexture);
  }
}

void ObjectDropVertexData(Rainbows3D& scene, int32_t object) {
  ObjectSlot* slot = FindObjectSlot(scene, object);
  if (!slot) return;
  for (MeshObjectX& part : slot->parts) {
    // This must run before frame 0 is cut down, or the copy would be made from the stub.
    WorkingList(part);  // kept whole, while frame 0 becomes a stub
    part.colourTable.Clear(true);
    part.edges.Clear(true);
    if (part.frames.empty()) continue;
    MeshFrame stub;
    FrameRecordAssign(stub, part.frames[0]);
    // Only frame 0 survives, keeping three build records and one triangle record. The colour table
    // and edges are freed with it.
    stub.buildStream.Truncate(3);
    stub.triangles.Truncate(1);
    part.frames.Clear(false);
    part.frames.SetGrowth(1, 1);
    part.frames.Append(std::move(stub));
    part.streamsAreStubs = true;
  }
}

void ObjectReleaseBuildStreams(Rainbows3D& scene, int32_t object) {
  ObjectSlot* slot = FindObjectSlot(scene, object);
  if (!slot) return;
  for (MeshObjectX& part : slot->parts) {
    for (MeshFrame& frame : part.frames) {
      // Each frame keeps three build records, and its freed storage is returned.
      frame.buildStream.Truncate(3);
      frame.buildStream.ShrinkToFit();
    }
    part.streamsAreStubs = true;
  }
}
