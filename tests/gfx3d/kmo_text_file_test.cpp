/*
 * Exercises the text model reader in layers: the tokenizer and number reader, the parser that
 * fills a ParsedTextModel, the conversion into a MeshObject, and then the file entry points
 * LoadKmoModel and LoadKmoTextModel. Most tests feed in-memory strings through Span, so tokenizing
 * and parsing are checked without files. The file tests write into a TempDir and read back the
 * error log. Allocation failure is simulated with SetGrowArrayAllocationLimit, and each test sets
 * it back to -1 afterwards so that later code allocates freely.
 */
#include "gfx3d/kmo_text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/debug_log.h"
#include "tests/support/address_space.h"
#include "tests/support/memory_file.h"
#include "tests/support/peak_memory.h"
#include "tests/support/temp_dir.h"

namespace {

// Views the string's bytes without copying, so the string must outlive the span and any
// TextModelTokens built on it.
std::span<const uint8_t> Span(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Drains the tokenizer, copying token() and tokenLength() into a new string after each successful
// Next.
std::vector<std::string> Tokens(const std::string& text) {
  TextModelTokens tokens(Span(text));
  std::vector<std::string> found;
  while (tokens.Next()) found.emplace_back(tokens.token(), size_t(tokens.tokenLength()));
  return found;
}

using Strings = std::vector<std::string>;

TEST(TextModelTokens, SeparatorsCommentsAndLongTokens) {
  struct Case {
    std::string text;
    Strings tokens;
  };
  // 1500 sevens are more than the 1023 bytes a token keeps, so the case below expects the token
  // cut to 1023, with the other 477 not showing up as a token of their own.
  const std::string longToken(1500, '7');
  // 600 'c's follow the '#'; with 512 of them skipped, 88 remain and read as a token before the 5.
  const std::string longComment = "#" + std::string(600, 'c') + " 5";
  const Case cases[] = {
      {" KMOA\t1.1\r\n2 ", {"KMOA", "1.1", "2"}},
      {"1 # two three\n4", {"1", "4"}},
      {"1#comment\n2", {"1", "2"}},
      {"1 # comment at the end without a line feed", {"1"}},
      {"#\n#\n\n", {}},
      // 512 bytes after the '#' are skipped; the rest of a longer comment reads as tokens.
      {longComment, {std::string(600 - 512, 'c'), "5"}},
      {longToken + " 2", {std::string(1023, '7'), "2"}},
  };
  // Only the first 40 characters go into the failure message, which keeps the long cases readable.
  for (const Case& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.text.substr(0, 40);
}

TEST(TextModelTokens, NumbersAreReadDecimallyAndZeroWhenMissing) {
  const std::string text = "2.9 -1e2 0x1A abc";
  TextModelTokens tokens(Span(text));
  EXPECT_EQ(ReadNumberToken(tokens), 2.9f);
  EXPECT_EQ(ReadNumberToken(tokens), -100.0f);
  // 0x1A reads as 0, and so does abc on the next call: text that is not a decimal number gives
  // zero instead of failing.
  EXPECT_EQ(ReadNumberToken(tokens), 0.0f);
  EXPECT_EQ(ReadNumberToken(tokens), 0.0f);
  // All four tokens are consumed, yet exhausted stays false until a read finds no token; that
  // fifth read also yields 0.
  EXPECT_FALSE(tokens.exhausted());
  EXPECT_EQ(ReadNumberToken(tokens), 0.0f);
  EXPECT_TRUE(tokens.exhausted());
}

// One red triangle in one frame, with normals and without texture coordinates.
const char kRedTriangle[] =
    "KMOA 1.1 0 1 255 0 0 3 0 0 1 0 2 0 1 3 0 0 0 0 0 1 1 0 0 0 0 1 0 1 0 0 0 1";

TEST(TextModel, RedTriangleBecomesOneFan) {
  ParsedTextModel parsed;
  ASSERT_TRUE(ParseKmoTextModel(parsed, Span(kRedTriangle)));
  MeshObject mesh;
  ASSERT_EQ(TextModelToMesh(parsed, mesh), KmoReadResult::Ok);
  EXPECT_EQ(mesh.normalsDone, 1);
  ASSERT_EQ(mesh.frames.count(), 1);
  const GrowArray<MeshVertex>& stream = mesh.frames[0].buildStream;
  // A triangle becomes a fan: one marker record and then its three corners.
  ASSERT_EQ(stream.count(), 4);
  EXPECT_EQ(stream[0].colour, kBreakFan);
  // The marker record still gets an alpha of 1.
  EXPECT_EQ(stream[0].rgba[3], 1.0f);
  for (int32_t i = 1; i < 4; ++i) {
    EXPECT_EQ(stream[i].colour, 0x000000FFu);
    EXPECT_EQ(stream[i].colourIndex, 1);
    EXPECT_EQ(stream[i].rgba[0], 1.0f);
    EXPECT_EQ(stream[i].normal.z, 1.0f);
  }
  EXPECT_EQ(stream[2].position.x, 1.0f);
  EXPECT_EQ(stream[3].position.y, 1.0f);
  // The table starts with the marker's colour, because markers are entered as colours too, so the
  // face colour sits at index 1.
  EXPECT_EQ(std::vector<uint32_t>(mesh.colourTable.begin(), mesh.colourTable.end()),
            (std::vector<uint32_t>{kBreakFan, 0x000000FF}));
}

TEST(TextModel, FirstTokenAndVersionDecideAcceptance) {
  struct Case {
    const char* text;
    bool accepted;
  };
  // Only the exact uppercase header is accepted; a missing version passes, while 1.2 and even
  // 1.1000001 are refused, as are an empty text and a header inside a comment.
  for (Case c : {Case{"KMOA 1.1", true}, Case{"KMOA 1.0 0 0 0", true}, Case{"KMOA", true},
                 Case{"KMOAx 1", false}, Case{"kmoa 1", false}, Case{"KMOA 1.2", false},
                 Case{"KMOA 1.1000001", false}, Case{"", false}, Case{"# KMOA", false}}) {
    ParsedTextModel parsed;
    EXPECT_EQ(ParseKmoTextModel(parsed, Span(c.text)), c.accepted) << c.text;
  }
}

TEST(TextModel, CountsTruncateAndTextureVIsNegated) {
  // Version 1.0: no normals; 2.9 texture pairs read as 2; the face's corners use pair 1.
  ParsedTextModel parsed;
  ASSERT_TRUE(ParseKmoTextModel(
      parsed, Span("KMOA 1.0 2.9 0 0 0.5 0.25  1 1 2 3 3.7 0 1 1 1 2 1  1 3 0 0 0 1 0 0 0 1 0")));
  EXPECT_EQ(parsed.texCoords.count(), 2);
  MeshObject mesh;
  ASSERT_EQ(TextModelToMesh(parsed, mesh), KmoReadResult::Ok);
  const MeshVertex& corner = mesh.frames[0].buildStream[1];
  EXPECT_EQ(corner.u, 0.5f);
  EXPECT_EQ(corner.v, -0.25f);
  EXPECT_EQ(corner.normal.x, 0.0f);
  // The red triangle's 255 0 0 gave 0xFF, so the values 1 2 3 pack with the first in the low byte,
  // giving 0x030201.
  EXPECT_EQ(corner.colour, 0x030201u);
  // The corner count 3.7 truncates to 3, so the stream holds one marker plus three corners.
  EXPECT_EQ(mesh.frames[0].buildStream.count(), 4);
}

TEST(TextModel, DataThatRunOutEndTheListsAtOnce) {
  ParsedTextModel parsed;
  ASSERT_TRUE(ParseKmoTextModel(parsed, Span("KMOA 1 2000000000")));
  // A count of 2000000000 is not allocated up front: with no data after it, one entry appears,
  // read as zeros, and then the list stops.
  EXPECT_EQ(parsed.texCoords.count(), 1);
  EXPECT_EQ(parsed.faces.count(), 0);
  ASSERT_TRUE(ParseKmoTextModel(parsed, Span("KMOA 1 0 1 1 2 3 2000000000 0 0")));
  ASSERT_EQ(parsed.faces.count(), 1);
  // The face's huge corner count runs into the end of the data, leaving two entries and no frame
  // after it.
  EXPECT_EQ(parsed.faces[0].vertexIndices.count(), 2);
  EXPECT_EQ(parsed.frames.count(), 0);
  ASSERT_TRUE(ParseKmoTextModel(parsed, Span("KMOA 1 0 0 2000000000 1000000000 1")));
  ASSERT_EQ(parsed.frames.count(), 1);
  // The same holds for frames: the frame count and the record count both stop at what the data
  // supplies.
  EXPECT_EQ(parsed.frames[0].count(), 1);
}

TEST(TextModel, AFailedAllocationDropsBothIndicesOfACorner) {
  ParsedTextModel parsed;
  SetGrowArrayAllocationLimit(4);  // the second face gets its vertex list but no texture list
  ParseKmoTextModel(parsed, Span("KMOA 1 0 2 1 1 1 3 0 0 1 0 2 0 1 1 1 3 0 0 1 0 2 0"));
  SetGrowArrayAllocationLimit(-1);
  ASSERT_EQ(parsed.faces.count(), 2);
  for (const TextModelFace& face : parsed.faces) {
    // Vertex and texture index lists must stay the same length, so each corner keeps both of its
    // indices or neither.
    EXPECT_EQ(face.vertexIndices.count(), face.texCoordIndices.count());
  }
}

// However few allocations work, a model either comes whole, every record's colour in the table,
// or not at all.
TEST(TextModel, AModelThatCannotGetItsMemoryComesWholeOrNotAtAll) {
  ParsedTextModel parsed;
  ASSERT_TRUE(ParseKmoTextModel(parsed, Span(kRedTriangle)));
  MeshObject mesh;
  KmoReadResult result = KmoReadResult::MallocError;
  // Raises the allowed allocations one at a time from zero until the conversion succeeds, so every
  // point of failure is tried.
  for (int64_t allocations = 0; result != KmoReadResult::Ok; ++allocations) {
    SCOPED_TRACE(allocations);
    SetGrowArrayAllocationLimit(allocations);
    result = TextModelToMesh(parsed, mesh);
    // Restored at once, so the test's own checks allocate freely.
    SetGrowArrayAllocationLimit(-1);
    if (result != KmoReadResult::Ok) {
      // A failed conversion leaves no frames rather than a partial mesh.
      EXPECT_EQ(mesh.frames.count(), 0);
    }
  }
  for (const MeshVertex& record : mesh.frames[0].buildStream) {
    EXPECT_LT(record.colourIndex, mesh.colourTable.count());
  }
}

TEST(TextModelFile, LoadsThroughTheModelEntryPointAndRefusesBadIndices) {
  TempDir dir(true);
  MeshObject mesh;
  MemoryFile good(kRedTriangle);
  // LoadKmoModel returns 1 on success and 0 on refusal.
  ASSERT_EQ(LoadKmoModel(mesh, good.name.c_str()), 1);
  EXPECT_EQ(mesh.frames[0].buildStream.count(), 4);

  std::string emptyFacesTimesEmptyFrames = "KMOA 1 0 500";  // 500,000 records from 6 KB
  for (int i = 0; i < 500; ++i) emptyFacesTimesEmptyFrames += " 0 0 0 0";
  emptyFacesTimesEmptyFrames += " 1000";
  for (int i = 0; i < 1000; ++i) emptyFacesTimesEmptyFrames += " 0";
  const std::string bad[] = {
      "KMOA 1.1 0 1 255 0 0 3 0 0 1 0 3 0 1 3 0 0 0 0 0 1 1 0 0 0 0 1 0 1 0 0 0 1",   // vertex 3
      "KMOA 1.1 0 1 255 0 0 3 0 0 1 0 -1 0 1 3 0 0 0 0 0 1 1 0 0 0 0 1 0 1 0 0 0 1",  // vertex -1
      "KMOA 1.0 1 0 0 1 1 1 1 1 0 1 1 0 0 0",                                         // pair 1 of 1
      emptyFacesTimesEmptyFrames,
  };
  for (const std::string& text : bad) {
    std::string name = dir.Child("bad.txt");
    TempDir::WriteBytes(name, text);
    // The log is removed first, so the read below sees only this load's entry.
    std::filesystem::remove(ErrorLogPath());
    EXPECT_EQ(LoadKmoModel(mesh, name.c_str()), 0) << text;
    EXPECT_EQ(mesh.frames.count(), 0);
    // The log holds a header line followed by the path of the file that failed.
    EXPECT_EQ(TempDir::ReadBytes(ErrorLogPath()), "# read error\n" + name + "\n");
  }
  ParsedTextModel parsed;
  EXPECT_EQ(LoadKmoTextModel(parsed, good.name.c_str()), 1);
  // A missing file gives 0.
  EXPECT_EQ(LoadKmoTextModel(parsed, dir.Child("missing").c_str()), 0);
}

// Zeros, blanks or one long token are refused from the first bytes, the rest never read or held,
// however long the file. A text model too large to hold is refused, never the end of the program.
TEST(TextModelFile, IsJudgedByItsFirstBytesAndRefusedWhenTooLargeToHold) {
  TempDir dir(true);
  MeshObject mesh;
  const std::string name = dir.Child("large.txt");
  for (char fill : {'\0', ' ', 'x'}) {
    // Writes 8 MiB of zeros, of blanks, or of one unbroken token.
    TempDir::WriteBytes(name, std::string(8 << 20, fill));
    // Peak growth must stay under 1 MiB, an eighth of the file, so the loader cannot have held the
    // whole file in memory.
    EXPECT_LT(PeakMemoryGrowth([&] { EXPECT_EQ(LoadKmoModel(mesh, name.c_str()), 0); }), 1 << 20);
  }
  // The remaining check caps the address space, so it is skipped in sanitizer builds.
  QRN_SKIP_UNDER_ASAN();
  TempDir::WriteBytes(name, "KMOA 1 ");
  // A valid header, then resize_file pads the file with zero bytes up to 1 GiB.
  std::filesystem::resize_file(name, size_t(1) << 30);
  // Runs in a child process, so the address-space cap cannot reach the rest of the suite; exit
  // code 0 means the load returned 0 instead of the process dying.
  EXPECT_EXIT(
      {
        CapAddressSpace();
        std::_Exit(LoadKmoModel(mesh, name.c_str()));
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
