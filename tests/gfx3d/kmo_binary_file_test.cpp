/*
 * Covers the binary model format from both ends: FillGoldenMesh and the other builders make a
 * MeshObject, EncodeKmoModel or SaveKmoModel turn it into bytes, and DecodeKmoModel or
 * LoadKmoModel read the bytes back into a fresh mesh. Most read tests start from GoldenBytes and
 * overwrite fields at fixed offsets, so those offsets follow the golden layout, which is 128 bytes
 * in all. Save tests check that a save is all or nothing, by running the save in a forked child
 * under a file size limit. Load tests also bound peak memory against file size. Tests that check
 * log text use KmoFiles, so each one reads an error log of its own.
 */
#include "gfx3d/kmo_binary_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "gfx3d/kmo_normal_table.h"
#include "gfx3d/object_loading.h"
#include "gfx3d/scene.h"
#include "system/debug_log.h"
#include "system/little_endian.h"
#include "tests/support/kmo_golden.h"
#include "tests/support/memory_file.h"
#include "tests/support/peak_memory.h"
#include "tests/support/temp_dir.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}
std::string Text(const std::vector<uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

// Sets position and texture pair directly; SetVertexColour fills colour, colour index and the rgba
// floats that the round trip compares later.
MeshVertex Record(Vec3 position, float u, float v, uint32_t colour, uint8_t index) {
  MeshVertex vertex;
  vertex.position = position;
  vertex.u = u;
  vertex.v = v;
  SetVertexColour(vertex, colour, index);
  return vertex;
}

// One red-red-green triangle opened by a strip marker, the v of each corner stored negated, as
// building it in code leaves it.
void FillGoldenMesh(MeshObject& mesh) {
  MeshFrame frame;
  frame.buildStream.Append(Record({0, 0, 0}, 0, 0, kBreakStrip, 0));
  frame.buildStream.Append(Record({0, 0, 0}, 0, -0.0f, 0x0000FF, 1));
  frame.buildStream.Append(Record({1, 0, 0}, 1, -0.0f, 0x0000FF, 1));
  frame.buildStream.Append(Record({0, 1, 0}, 0, -1.0f, 0x00FF00, 2));
  mesh.frames.Append(std::move(frame));
  for (uint32_t colour : {kBreakStrip, 0x0000FFu, 0x00FF00u}) mesh.colourTable.Append(colour);
}

// The golden mesh encoded in memory: a 24-byte header, three 4-byte colours from byte 24, four
// 8-byte texture pairs from byte 36, the frame's record count at 68, then four 14-byte records
// from 72.
std::vector<uint8_t> GoldenBytes() {
  MeshObject golden;
  FillGoldenMesh(golden);
  return EncodeKmoModel(golden);
}

// DecodeKmoModel also reports the file's version; these tests only need the result, so the version
// is thrown away.
KmoReadResult Decode(std::span<const uint8_t> bytes, MeshObject& mesh) {
  double version = 0;
  return DecodeKmoModel(bytes, mesh, version);
}

std::string LogText() {
  return TempDir::ReadBytes(ErrorLogPath());
}

// A log of its own per test, in a folder of its own.
struct KmoFiles : ::testing::Test {
  TempDir dir{true};
};

TEST_F(KmoFiles, GoldenFileByteForByteUnderTheLongestName) {
  MeshObject mesh;
  FillGoldenMesh(mesh);
  // The name is 251 characters plus ".kmo", 255 in all, the longest single name most Linux
  // filesystems accept.
  std::string name = dir.Child(std::string(251, 't') + ".kmo");
  ASSERT_EQ(SaveKmoModel(mesh, name.c_str()), 1);
  std::vector<uint8_t> written = Bytes(TempDir::ReadBytes(name));
  // 128 bytes = 72 bytes of header, table, texture pairs and count, plus 4 records of 14 bytes.
  EXPECT_EQ(written.size(), 128u);
  EXPECT_EQ(Hex(written), kGoldenHex);
}

TEST_F(KmoFiles, WriteThenReadGivesTheMeshBack) {
  MeshObject saved;
  FillGoldenMesh(saved);
  MeshFrame second;
  // The second frame starts as a copy of frame 0, so only record 3's position and normal differ
  // between the two frames.
  FrameRecordAssign(second, saved.frames[0]);
  second.buildStream[3].position = {2.5f, -3.25f, 1e-3f};
  second.buildStream[3].normal = {0, 0, 3};
  saved.frames.Append(std::move(second));
  std::string name = dir.Child("round.kmo");
  ASSERT_EQ(SaveKmoModel(saved, name.c_str()), 1);

  MeshObject loaded;
  ASSERT_EQ(LoadKmoModel(loaded, name.c_str()), 1);
  EXPECT_EQ(loaded.normalsDone, 1);
  EXPECT_EQ(loaded.tangentsDone, 0);
  ASSERT_EQ(loaded.frames.count(), 2);
  ASSERT_EQ(std::vector<uint32_t>(loaded.colourTable.begin(), loaded.colourTable.end()),
            std::vector<uint32_t>(saved.colourTable.begin(), saved.colourTable.end()));
  for (int32_t f = 0; f < 2; ++f) {
    ASSERT_EQ(loaded.frames[f].buildStream.count(), 4);
    for (int32_t i = 0; i < 4; ++i) {
      const MeshVertex& a = saved.frames[f].buildStream[i];
      const MeshVertex& b = loaded.frames[f].buildStream[i];
      EXPECT_EQ(
          std::tie(a.position.x, a.position.y, a.position.z, a.u, a.v, a.colour, a.colourIndex),
          std::tie(b.position.x, b.position.y, b.position.z, b.u, b.v, b.colour, b.colourIndex));
      EXPECT_EQ(std::vector<float>(a.rgba, a.rgba + 4), std::vector<float>(b.rgba, b.rgba + 4));
    }
  }
  // The stored normal (0, 0, 3) is written as a table index and comes back as the unit vector of
  // entry 5, the same entry that (0, 0, 1) maps to.
  const Vec3 up = loaded.frames[1].buildStream[3].normal;
  EXPECT_EQ(std::tie(up.x, up.y, up.z),
            std::tie(KmoNormalTable[5].x, KmoNormalTable[5].y, KmoNormalTable[5].z));
}

TEST_F(KmoFiles, FramesWithoutRecordsWriteHeaderAndCountsOnly) {
  MeshObject mesh;
  for (int i = 0; i < 3; ++i) mesh.frames.Append(MeshFrame{});
  // 24 header bytes and a 4-byte record count per frame: 24 + 12 = 36. A mesh with no frames
  // encodes to no bytes at all, which the save tests rely on.
  EXPECT_EQ(EncodeKmoModel(mesh).size(), 24u + 4 * 3);
  EXPECT_TRUE(EncodeKmoModel(MeshObject{}).empty());
}

TEST(KmoNormalIndex, AxesAndExactEntries) {
  struct Case {
    Vec3 normal;
    int index;
  };
  // The zero vector maps to 0, and (0, 0, 7) maps to 5 like (0, 0, 1), so length does not change
  // the chosen entry.
  for (Case c :
       {Case{{0, 0, 1}, 5}, Case{{0, 1, 0}, 32}, Case{{1, 0, 0}, 52}, Case{{0, 0, -1}, 84},
        Case{{0, -1, 0}, 104}, Case{{-1, 0, 0}, 143}, Case{{0, 0, 0}, 0}, Case{{0, 0, 7}, 5}}) {
    EXPECT_EQ(KmoNormalIndex(c.normal), c.index) << c.normal.x << c.normal.y << c.normal.z;
  }
  // Every entry of the table maps back to its own index.
  for (int i = 0; i < kKmoNormalCount; ++i) EXPECT_EQ(KmoNormalIndex(KmoNormalTable[i]), i);
}

TEST(KmoNormalTable, UnitLengthDistinctAndEqualToTheDataFile) {
  std::set<std::tuple<float, float, float>> distinct;
  for (const Vec3& n : KmoNormalTable) {
    EXPECT_NEAR(std::sqrt(Dot(n, n)), 1.0f, 1e-5f);
    distinct.emplace(n.x, n.y, n.z);
  }
  EXPECT_EQ(distinct.size(), 162u);
  EXPECT_EQ(KmoNormalTable[0].x, -0.525731f);
  EXPECT_EQ(KmoNormalTable[161].z, -0.425325f);

  // The data file is read line by line, skipping blank lines and lines starting with '#'; each
  // remaining line must match the next table entry exactly, with no more and no fewer than 162
  // lines.
  std::ifstream data(std::string(QRN_SOURCE_DIR) + "/tests/data/normal-table-162.txt");
  ASSERT_TRUE(data);
  std::string line;
  int i = 0;
  while (std::getline(data, line)) {
    if (line.empty() || line[0] == '#') continue;
    float x, y, z;
    ASSERT_EQ(std::sscanf(line.c_str(), "%f %f %f", &x, &y, &z), 3);
    ASSERT_LT(i, 162);
    EXPECT_EQ(std::tie(KmoNormalTable[i].x, KmoNormalTable[i].y, KmoNormalTable[i].z),
              std::tie(x, y, z));
    ++i;
  }
  EXPECT_EQ(i, 162);
}

// A file of the packed form: one frame of one record at byte 10 with offset 2, scale 0.5.
std::vector<uint8_t> PackedFile(uint8_t versionLastByte = 0x3F) {
  std::vector<uint8_t> file = {0x17, 0xB3, 0xC6, 0x00, 0x52, 0xB8,
                               0x1E, 0x85, 0xEB, 0x51, 0xF0, versionLastByte};
  // Appends v in little-endian order, low byte first; real appends a float's bit pattern the same
  // way.
  auto word = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) file.push_back(uint8_t(v >> (8 * i)));
  };
  auto real = [&](float v) { word(std::bit_cast<uint32_t>(v)); };
  word(1), word(1), word(1);     // F, P, V
  word(0x00204080);              // colour table
  real(0.25f), real(0.75f);      // u, v
  word(1);                       // n
  real(2), real(0), real(0);     // offsets
  real(0.5f), real(1), real(1);  // scales
  for (uint8_t b : {10, 3, 4, 5, 0}) file.push_back(b);
  return file;
}

TEST_F(KmoFiles, PackedVersionUnpacksPositionsAndNegatesV) {
  MemoryFile file(Text(PackedFile()));
  MeshObject mesh;
  ASSERT_EQ(LoadKmoModel(mesh, file.name.c_str()), 1);
  const MeshVertex& vertex = mesh.frames[0].buildStream[0];
  EXPECT_EQ(vertex.position.x, 4.0f);
  EXPECT_EQ(vertex.position.y, 3.0f);
  EXPECT_EQ(vertex.u, 0.25f);
  // The file stores v as 0.75, and the reader hands it back negated.
  EXPECT_EQ(vertex.v, -0.75f);
  EXPECT_EQ(vertex.normal.z, KmoNormalTable[5].z);
  EXPECT_EQ(vertex.tangent.x, KmoNormalTable[0].x);
  EXPECT_EQ(vertex.rgba[0], 128.0f / 255.0f);
}

TEST_F(KmoFiles, VersionsOutsideTheRangeAreRefusedWithTheirNumber) {
  struct Case {
    double version;
    const char* text;
  };
  for (Case c : {Case{1.01, "1.01"}, Case{2.01, "2.01"}}) {
    // The log is removed before each case, so LogText holds only that case's lines.
    std::filesystem::remove(ErrorLogPath());
    std::vector<uint8_t> bytes = GoldenBytes();
    uint64_t bits = std::bit_cast<uint64_t>(c.version);
    // Overwrites the 8-byte version double at bytes 4 to 11. 1.01 lies just below the accepted
    // 1.02 and 2.01 just above 2.00.
    for (int i = 0; i < 8; ++i) bytes[4 + i] = uint8_t(bits >> (8 * i));
    std::string name = dir.Child("old.kmo");
    TempDir::WriteBytes(name, Text(bytes));
    MeshObject mesh;
    EXPECT_EQ(LoadKmoModel(mesh, name.c_str()), 0);
    EXPECT_EQ(mesh.frames.count(), 0);
    EXPECT_EQ(LogText(), std::string("Wrong .kmo version: ") + c.text +
                             ". Can use 1.02-2.00\n# read error\n" + name + "\n");
  }
}

TEST_F(KmoFiles, DamagedCountsAndIndicesAreReadErrors) {
  const std::vector<uint8_t> good = GoldenBytes();
  struct Case {
    const char* what;
    size_t offset;
    std::vector<uint8_t> bytes;
  };
  // Offsets follow the golden layout: the frame count is at 12, the colour count at 16, the
  // texture count at 20, the first record count at 68, and records start at 72, 14 bytes each,
  // with the normal index at +12 and the colour index at +13. A colour index of 3 equals the
  // table's 3 entries, so it points one past the end.
  const Case cases[] = {
      {"negative frame count", 12, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"frame count beyond the file", 12, {0x00, 0x00, 0x00, 0x40}},
      {"negative colour count", 16, {0xFE, 0xFF, 0xFF, 0xFF}},
      {"colour count beyond the file", 16, {0xFF, 0xFF, 0xFF, 0x7F}},
      {"texture count beyond the file", 20, {0x00, 0x00, 0x00, 0x10}},
      {"record count beyond the file", 68, {0x05, 0x00, 0x00, 0x00}},
      {"negative record count", 68, {0x00, 0x00, 0x00, 0x80}},
      {"normal index 162", 72 + 12, {162}},
      {"colour index equal to P", 72 + 14 + 13, {3}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + long(c.offset));
    MeshObject mesh;
    EXPECT_EQ(Decode(bytes, mesh), KmoReadResult::ReadError) << c.what;
    // A refused file must leave nothing behind, with neither frames nor colours half filled.
    EXPECT_EQ(mesh.frames.count(), 0) << c.what;
    EXPECT_EQ(mesh.colourTable.count(), 0) << c.what;
  }
  std::string name = dir.Child("bad.kmo");
  std::vector<uint8_t> bad = good;
  // 200 is past the 162 normals. Through LoadKmoModel, the log then holds only the "# read error"
  // line and the file name.
  bad[72 + 12] = 200;
  TempDir::WriteBytes(name, Text(bad));
  MeshObject mesh;
  EXPECT_EQ(LoadKmoModel(mesh, name.c_str()), 0);
  EXPECT_EQ(LogText(), "# read error\n" + name + "\n");
}

TEST_F(KmoFiles, EveryTruncationIsRefusedAndFramesMayOutgrowTheTextureList) {
  const std::vector<uint8_t> good = GoldenBytes();
  // Every prefix from 4 bytes up to 127 bytes is refused, whichever field the cut lands in.
  for (size_t size = 4; size < good.size(); ++size) {
    MeshObject mesh;
    EXPECT_EQ(Decode({good.data(), size}, mesh), KmoReadResult::ReadError) << size;
  }
  // V = 2: records 2 and 3 of the frame have no texture pair and read (0, 0).
  std::vector<uint8_t> shorter = good;
  shorter[20] = 2;
  // Removes bytes 52 to 67, the third and fourth texture pairs, to match the texture count of 2
  // set at byte 20.
  shorter.erase(shorter.begin() + 36 + 16, shorter.begin() + 36 + 32);
  MeshObject mesh;
  ASSERT_EQ(Decode(shorter, mesh), KmoReadResult::Ok);
  EXPECT_EQ(mesh.frames[0].buildStream[3].v, 0.0f);
  EXPECT_EQ(mesh.frames[0].buildStream[3].position.y, 1.0f);
}

TEST(KmoDecode, EverySingleByteMutationReadsOrIsRefusedCleanly) {
  const std::vector<uint8_t> good = GoldenBytes();
  // Each byte from 4 on is set to six values in turn. Each result is either refused with no
  // frames, or read with at most one record per 5 bytes of file; 5 is the packed record size, the
  // smallest one.
  for (size_t at = 4; at < good.size(); ++at) {
    for (uint8_t value : {0x00, 0x01, 0x7F, 0x80, 0xA1, 0xFF}) {
      std::vector<uint8_t> bytes = good;
      bytes[at] = value;
      MeshObject mesh;
      if (Decode(bytes, mesh) != KmoReadResult::Ok) {
        ASSERT_EQ(mesh.frames.count(), 0) << at << " " << int(value);
        continue;
      }
      // What is read stays within the file: records never outnumber its bytes.
      int64_t records = 0;
      for (const MeshFrame& frame : mesh.frames) records += frame.buildStream.count();
      ASSERT_LE(records * 5, int64_t(bytes.size())) << at << " " << int(value);
    }
  }
}

TEST_F(KmoFiles, MemoryNamesAreReadButNeverWritten) {
  MeshObject golden;
  FillGoldenMesh(golden);
  MemoryFile file(Text(GoldenBytes()));
  MeshObject mesh;
  EXPECT_EQ(LoadKmoModel(mesh, file.name.c_str()), 1);
  EXPECT_EQ(SaveKmoModel(golden, file.name.c_str()), 0);
  EXPECT_EQ(SaveKmoModel(golden, "mem://whatever"), 0);
}

// Runs in a death-test child: exits 0 when the save answered 0.
void SaveUnderSizeLimit(const MeshObject& mesh, const std::string& name, rlim_t bytes) {
  // Soft and hard limits are both set to bytes. SIGXFSZ is ignored so that a write past the limit
  // fails with an error instead of killing the child, and _Exit ends the child without running the
  // copies of the parent's handlers and destructors.
  rlimit limit{bytes, bytes};
  setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, SIG_IGN);
  std::_Exit(SaveKmoModel(mesh, name.c_str()) == 0 ? 0 : 1);
}

TEST_F(KmoFiles, SaveAnswersZeroWhenNothingOrOnlyPartIsWritten) {
  MeshObject golden;
  FillGoldenMesh(golden);
  EXPECT_EQ(SaveKmoModel(MeshObject{}, dir.Child("empty.kmo").c_str()), 0);
  // An empty mesh encodes to no bytes, so the save answers 0 without creating the file.
  EXPECT_FALSE(std::filesystem::exists(dir.Child("empty.kmo")));
  EXPECT_EQ(SaveKmoModel(golden, dir.Child("no/such/folder.kmo").c_str()), 0);
  MeshObject big;
  FillGoldenMesh(big);
  // 100 more copies of record 1 give 104 records, well beyond the 64 bytes the child may write.
  for (int i = 0; i < 100; ++i) big.frames[0].buildStream.Append(big.frames[0].buildStream[1]);
  // The child may write 64 bytes; the file size limit makes the rest of the write fail, and
  // the model saved before stays whole. A plain fork, so the child works in this test's folder.
  const std::string name = dir.Child("limited.kmo");
  TempDir::WriteBytes(name, "old model");
  const pid_t child = fork();
  if (child == 0) SaveUnderSizeLimit(big, name, 64);
  int status = -1;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save answered 1";
  EXPECT_EQ(TempDir::ReadBytes(name), "old model");
}

TEST_F(KmoFiles, ModelsOfManyPiecesAreWrittenWholeOrNotAtAll) {
  MeshObject big;
  FillGoldenMesh(big);
  const int64_t records = 200000;  // some 2.8 MB: the writer hands on three pieces
  const MeshVertex copied = big.frames[0].buildStream[1];
  while (big.frames[0].buildStream.count() < records) big.frames[0].buildStream.Append(copied);
  const std::string name = dir.Child("big.kmo");
  ASSERT_EQ(SaveKmoModel(big, name.c_str()), 1);
  const std::string written = TempDir::ReadBytes(name);
  // Each record takes 22 bytes here, its 14 plus an 8-byte texture pair; the 4 after the table is
  // the frame's record count.
  EXPECT_EQ(written.size(), size_t(24 + 4 * big.colourTable.count() + 4 + 22 * records));
  EXPECT_TRUE(written == Text(EncodeKmoModel(big)));
  // A failure in a later piece keeps the model saved before.
  const pid_t child = fork();
  // 3 << 20 >> 1 is 1,572,864 bytes, so the limit is hit inside a later piece, after earlier
  // pieces were written.
  if (child == 0) SaveUnderSizeLimit(big, name, 3 << 20 >> 1);
  int status = -1;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save answered 1";
  EXPECT_TRUE(TempDir::ReadBytes(name) == written);
}

TEST_F(KmoFiles, MemoryThatRunsOutIsReportedAsSuch) {
  std::string name = dir.Child("golden.kmo");
  TempDir::WriteBytes(name, Text(GoldenBytes()));
  MeshObject mesh;
  // With the allocation limit at 2, the load fails to grow its arrays; the limit is reset to -1
  // right after the load, before any check.
  SetGrowArrayAllocationLimit(2);
  int result = LoadKmoModel(mesh, name.c_str());
  SetGrowArrayAllocationLimit(-1);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(mesh.frames.count(), 0);
  EXPECT_EQ(LogText(), "# malloc error\n" + name + "\n");
}

// A file is looked at before it is read: one that is no model costs its first bytes, and a binary
// model is read a piece at a time only as far as its counts lead, records across the pieces'
// seams included, however much follows it.
TEST_F(KmoFiles, FilesAreReadOnlyAsFarAsTheModelGoes) {
  MeshObject large;
  MeshFrame frame;
  for (int32_t i = 0; i < 10000; ++i)
    frame.buildStream.Append(Record({float(i), 0, 0}, 0, 0, 0x0000FF, 0));
  large.frames.Append(std::move(frame));
  large.colourTable.Append(0x0000FF);
  const std::vector<uint8_t> bytes = EncodeKmoModel(large);
  const std::string model = dir.Child("tail.kmo"), other = dir.Child("other.kmo");
  {
    // The 64 MiB tail lives in its own scope, so its memory is freed before the loads are
    // measured.
    const std::string tail(64 << 20, 'x');
    TempDir::WriteBytes(model, Text(bytes) + tail);
    TempDir::WriteBytes(other, "no model " + tail);
  }
  MeshObject fromFile;
  int loaded = 0;
  EXPECT_LT(PeakMemoryGrowth([&] { loaded = LoadKmoModel(fromFile, model.c_str()); }), 16 << 20);
  ASSERT_EQ(loaded, 1);
  ASSERT_EQ(fromFile.frames[0].buildStream.count(), 10000);
  // Positions count up from 0, so a record lost or doubled at a seam between pieces would shift
  // every later x.
  for (int32_t i = 0; i < 10000; ++i)
    ASSERT_EQ(fromFile.frames[0].buildStream[i].position.x, float(i));
  EXPECT_LT(PeakMemoryGrowth([&] { loaded = LoadKmoModel(fromFile, other.c_str()); }), 16 << 20);
  EXPECT_EQ(loaded, 0);
  EXPECT_EQ(LogText(), "# read error\n" + other + "\n");
}

// Frames of `records` records each, a strip marker and the strip's corners, and no texture
// pairs: the fewest bytes of a binary file for the most records and triangles.
std::vector<uint8_t> FramesFile(int32_t frames, int32_t records, bool packed) {
  // A packed frame has a 28-byte header (the count plus six floats) and 5-byte records; an
  // unpacked frame has a 4-byte count and 14-byte records. The file header is 32 bytes: the first
  // 12 copied, the frame count at 12, a colour count of 2 at 16, a texture count of 0 at 20, and
  // the table kBreakStrip, 0 at 24.
  const size_t recordBytes = packed ? 5 : 14, headerBytes = packed ? 28 : 4;
  const size_t frameBytes = headerBytes + recordBytes * size_t(records);
  std::vector<uint8_t> file(32 + size_t(frames) * frameBytes);
  std::copy_n((packed ? PackedFile() : GoldenBytes()).begin(), 12, file.begin());
  StoreLe32(&file[12], uint32_t(frames));
  StoreLe32(&file[16], 2);
  StoreLe32(&file[24], kBreakStrip);
  for (size_t at = 32; at < file.size(); at += frameBytes) {
    StoreLe32(&file[at], records);
    // The last byte of each record is its colour index. Records after the first get 1 (colour 0);
    // the first keeps 0, the strip marker. FramesFile(1, 20000, false) is 32 + 4 + 280,000 bytes.
    for (size_t r = 1; r < size_t(records); ++r) file[at + headerBytes + r * recordBytes - 1] = 1;
  }
  return file;
}

// A face of 1,000 corners in every frame, blanks filling the file to 64 KiB.
std::string TextFans(int32_t frames) {
  std::string text = "KMOA 1 0 1 0 0 0 1000";
  for (int i = 0; i < 1000; ++i) text += " 0 0";
  text += " " + std::to_string(frames);
  for (int i = 0; i < frames; ++i) text += " 1 0 0 0";
  // Blanks pad the text to exactly 65,536 bytes.
  return text + std::string((64 << 10) - text.size(), ' ');
}

// A scene file listing the file "listed" `times` times, under two spellings of its name.
std::string SceneListing(int32_t times) {
  std::string text = ";KMW\n[objects]\ncount=" + std::to_string(times) + "\n";
  for (int32_t i = 1; i <= times; ++i) {
    // Odd entries name "listed" and even ones "./listed", so both spellings must be counted as one
    // file.
    text += std::to_string(i) + (i % 2 ? "=listed\n" : "=./listed\n");
  }
  return text;
}

// Everything LoadObject makes, triangle lists included, stays within what the README gives for
// each form of file beyond a floor of 1 MiB, a scene's files counted once however often listed;
// a text model that would make more is refused.
TEST_F(KmoFiles, AModelCostsNoMoreThanABoundPerByteOfItsFile) {
  struct Case {
    const char* what;
    std::string bytes;
    uint32_t loaded;
    int64_t perByte;
    std::string listed = {};  // the model a scene lists
  };
  // Limits are 1 MiB plus perByte times the bytes of the file and any listed file. For the 2.0
  // strip of 280,036 bytes that is 1,048,576 + 27 × 280,036 = 8,609,548 bytes. The 100-frame text
  // fans must be refused.
  const Case cases[] = {
      {"a model listed 15 times", SceneListing(15), 1, 128, Text(FramesFile(1, 20000, false))},
      {"2.0 strip", Text(FramesFile(1, 20000, false)), 1, 27},
      {"packed strip", Text(FramesFile(1, 20000, true)), 1, 74},
      {"100,000 frames of a marker", Text(FramesFile(100000, 1, false)), 1, 27},
      {"text fans in 20 frames", TextFans(20), 1, 128},
      {"text fans in 100 frames", TextFans(100), 0, 0},
  };
  Rainbows3D scene(nullptr);
  for (const Case& c : cases) {
    const std::string name = dir.Child("model");
    TempDir::WriteBytes(name, c.bytes);
    TempDir::WriteBytes(dir.Child("listed"), c.listed);
    // Starting at 2, a value neither case expects, shows a load that never answered.
    uint32_t loaded = 2;
    const int64_t peak = PeakMemoryGrowth([&] { loaded = LoadObjectFile(scene, name.c_str(), 1); });
    EXPECT_EQ(loaded, c.loaded) << c.what;
    const int64_t fileBytes = int64_t(c.bytes.size() + c.listed.size());
    EXPECT_LT(peak, (1 << 20) + c.perByte * fileBytes) << c.what;
    // Object slot 1 is emptied after each case, so the next measurement starts without the last
    // model.
    EmptyObjectSlot(scene.objects[1], true);
  }
}

// Frame 0: a list marker, then one triangle of each of `colours` colours.
MeshObject ColouredTriangles(int32_t colours) {
  MeshObject mesh;
  MeshFrame frame;
  frame.buildStream.Append(Record({}, 0, 0, kBreakTriangleList, 0));
  for (int32_t c = 0; c < colours; ++c) {
    for (int32_t k = 0; k < 3; ++k)
      frame.buildStream.Append(Record({float(c), float(k), 0}, float(k), 0, uint32_t(c), 0));
  }
  mesh.frames.Append(std::move(frame));
  BuildColourTable(mesh);
  return mesh;
}

// Two coloured triangles, then a copy of their frame as changed by `change`.
MeshObject WithSecondFrame(void (*change)(GrowArray<MeshVertex>&)) {
  MeshObject mesh = ColouredTriangles(2);
  MeshFrame second;
  FrameRecordAssign(second, mesh.frames[0]);
  change(second.buildStream);
  mesh.frames.Append(std::move(second));
  return mesh;
}

// Each frame's records as triangles show them: a marker's u and v show nowhere.
using Shown = std::vector<std::vector<std::tuple<float, float, uint32_t, int32_t, float, float>>>;
// A marker's u and v are zeroed before comparing because the file does not keep them, which is why
// a later frame's marker u still saves.
Shown ShownRecords(const MeshObject& mesh) {
  Shown frames;
  for (const MeshFrame& frame : mesh.frames) {
    frames.emplace_back();
    for (const MeshVertex& r : frame.buildStream) {
      const bool marker = IsBreak(r.colour);
      frames.back().emplace_back(r.position.x, r.position.y, r.colour, r.colourIndex,
                                 marker ? 0 : r.u, marker ? 0 : r.v);
    }
  }
  return frames;
}

// A save answers 1 only for a file that loads back the same; what the file cannot keep is not
// written at all, and the file of that name stays as it was.
TEST_F(KmoFiles, ASaveAnswersOneOnlyForAFileThatLoadsBackTheSame) {
  struct Case {
    const char* what;
    MeshObject mesh;
    bool saved;
  };
  // A later frame's own u or v, or a record past frame 0's count, is refused; one set of texture
  // pairs taken from frame 0 is all the file keeps.
  Case cases[] = {
      {"255 colours and the marker", ColouredTriangles(255), true},
      {"256 colours", ColouredTriangles(256), false},
      {"1,000 colours", ColouredTriangles(1000), false},
      {"a table that no longer matches", ColouredTriangles(3), false},
      {"a later frame's own u", WithSecondFrame([](auto& s) { s[2].u = 0.5f; }), false},
      {"a later frame's own v", WithSecondFrame([](auto& s) { s[6].v = 0.5f; }), false},
      {"u past frame 0's end", WithSecondFrame([](auto& s) { s.Append(s[2]); }), false},
      {"a later frame's marker", WithSecondFrame([](auto& s) { s[0].u = 0.5f; }), true},
      {"50,000 empty frames", MeshObject{}, true},
  };
  // Changing entry 2 after BuildColourTable makes the table disagree with the colours of the
  // records.
  cases[3].mesh.colourTable[2] = 0x00FF00;
  // 50,000 frames with no records: header and counts only, which must still save and load back.
  for (int32_t f = 0; f < 50000; ++f) cases[8].mesh.frames.Append(MeshFrame{});
  for (const Case& c : cases) {
    const std::string name = dir.Child("model.kmo");
    TempDir::WriteBytes(name, "old model");
    EXPECT_EQ(SaveKmoModel(c.mesh, name.c_str()), c.saved ? 1 : 0) << c.what;
    MeshObject loaded;
    if (!c.saved) {
      EXPECT_EQ(TempDir::ReadBytes(name), "old model") << c.what;
    } else {
      EXPECT_EQ(LoadKmoModel(loaded, name.c_str()), 1) << c.what;
      EXPECT_TRUE(ShownRecords(loaded) == ShownRecords(c.mesh)) << c.what;
    }
  }
}

TEST_F(KmoFiles, MissingFilesFailSilentlyAndTextFallbackReportsReadErrors) {
  MeshObject mesh;
  EXPECT_EQ(LoadKmoModel(mesh, ""), 0);
  EXPECT_EQ(LoadKmoModel(mesh, dir.Child("missing.kmo").c_str()), 0);
  // An empty name and a missing file answer 0 without logging; a file that exists but is no model
  // logs a read error.
  EXPECT_EQ(LogText(), "");
  std::string name = dir.Child("text.kmo");
  TempDir::WriteBytes(name, "not a model");
  EXPECT_EQ(LoadKmoModel(mesh, name.c_str()), 0);
  EXPECT_EQ(LogText(), "# read error\n" + name + "\n");
}

}  // namespace
