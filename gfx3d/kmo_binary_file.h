// The runtime's binary model file ("kmo"): one mesh with all its frames, little-endian. Version
// 2.0 is written; 1.02 up to 2.0 are read, the older ones with positions packed into bytes. A
// file without the binary magic is read as a text model.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "gfx3d/mesh_object.h"

inline constexpr int32_t kKmoMagic = 0x00C6B317;
inline constexpr double kKmoVersion = 2.0;
inline constexpr double kKmoOldestVersion = 1.02;

// 1 when the whole file was written; 0 for a mesh without frames, a memory-file name, a file
// that cannot be made or any write that fails: the file is replaced only once written whole, so
// a failure leaves what had the name as it was. Nothing is written, and the answer is 0, for a
// mesh whose build streams are stubs, one that would not load back the same (a colour past the
// table's 256th entry, a record whose colour is not its table entry, a later frame whose u and v
// differ from frame 0's), or a file a channel holds open for writing.
int SaveKmoModel(const MeshObject& mesh, const char* name);

// 1 when the mesh was read; 0 leaves it empty. A refused file is reported to the debug log. A
// file whose load would build more than `most` bytes (gfx3d/model_load_budget.h: its frames,
// records, the triangle lists they make and its colours) is refused as a bad one is; its own
// size bounds a load in any case.
int LoadKmoModel(MeshObject& mesh, const char* name, int64_t most = INT64_MAX);

// The table entry stored for a normal.
uint8_t KmoNormalIndex(Vec3 normal);

// The file's bytes as SaveKmoModel writes them, also for a mesh it would refuse; empty for a mesh
// without frames.
std::vector<uint8_t> EncodeKmoModel(const MeshObject& mesh);

enum class KmoReadResult { Ok, ReadError, MallocError, WrongVersion };

// Reads a whole binary model file held in memory (its magic already checked) into an emptied
// mesh. On WrongVersion, `version` holds what the file says. Any result but Ok leaves the mesh
// empty.
KmoReadResult DecodeKmoModel(std::span<const uint8_t> bytes, MeshObject& mesh, double& version);
