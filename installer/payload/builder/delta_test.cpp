/*
 * Tests the PLD1 encoder and decoder. Round trips use seeded random data, where chance matches are
 * short, so each expected delta size can be bounded: 8 header bytes plus 8 per record plus the
 * literal bytes. Other tests check the size limits at both ends, and a table of malformed deltas
 * checks that each one gets the install script's exact message. The table's deltas are built by
 * hand with Int32 and Record, independently of the encoder's own writer.
 */
#include "installer/payload/builder/delta.h"

#include <gtest/gtest.h>

#include <random>

namespace wisp::payload {
namespace {

// A fixed seed gives the same bytes on every run, so the size bounds stay stable.
std::string RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string out(n, '\0');
  for (auto& c : out) c = static_cast<char>(rng() & 0xFF);
  return out;
}

// Writes little-endian on its own instead of using the encoder's PutInt32, so a byte-order mistake
// in the encoder cannot go unnoticed.
std::string Int32(int32_t v) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  return out;
}

std::string Record(int32_t offset, int32_t length, std::string_view literal = "") {
  return Int32(offset) + Int32(length) + std::string(literal);
}

struct RoundTrip {
  const char* name;
  std::string source;
  std::string target;
  // Counted as 8 bytes of magic and output size, plus 8 per record, plus the literal bytes.
  size_t max_delta;  // what a working match finder stays under
};

TEST(DeltaTest, RoundTrips) {
  std::string base = RandomBytes(60000, 1);
  // The 1000-byte insertion and the flipped byte at 100 each open a literal run between copies.
  // The bound allows eight records for that.
  std::string inserted = base.substr(0, 30000) + RandomBytes(1000, 2) + base.substr(30000);
  inserted[100] ^= 0x55;
  std::string shuffled;
  // Ten 6000-byte blocks in a new order. Each block should come back as a single copy, hence the
  // bound of ten records.
  for (int block : {7, 2, 9, 0, 4, 1, 8, 3, 6, 5}) shuffled += base.substr(static_cast<size_t>(block) * 6000, 6000);
  const RoundTrip cases[] = {
      {"one byte from nothing", "", "x", 8 + 8 + 1},
      {"literal only", "abc", RandomBytes(300, 3), 8 + 8 + 300},
      {"identical", base, base, 8 + 8},
      {"inserted and edited", base, inserted, 8 + 1000 + 8 * 8},
      {"shuffled blocks", base, shuffled, 8 + 10 * 8},
      {"unrelated", base, RandomBytes(5000, 4), 8 + 5000 + 8 * 4},
      {"runs of one byte", std::string(5000, 'a'), std::string(9000, 'a') + "b", 8 + 3 * 8 + 1},
  };
  // Unlike EncodeDelta's internal check, this decodes the returned bytes as a caller would.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto delta = EncodeDelta(c.source, c.target);
    ASSERT_TRUE(delta.ok()) << delta.Err().Text();
    EXPECT_EQ(delta->substr(0, 4), "PLD1");
    EXPECT_LE(delta->size(), c.max_delta);
    auto rebuilt = ApplyDelta(c.source, *delta);
    ASSERT_TRUE(rebuilt.ok()) << rebuilt.Err().Text();
    EXPECT_EQ(*rebuilt, c.target);
  }
}

TEST(DeltaTest, RefusesOutputsTheFormatCannotHold) {
  EXPECT_FALSE(EncodeDelta("abc", "").ok());
  std::string big(static_cast<size_t>(kMaxDeltaOutput) + 1, 'a');
  auto refused = EncodeDelta("a", big);
  ASSERT_FALSE(refused.ok());
  // 16777216 is 16 * 1024 * 1024, the kMaxDeltaOutput value that the message quotes.
  EXPECT_NE(refused.Err().Text().find("at most 16777216"), std::string::npos) << refused.Err().Text();
}

TEST(DeltaTest, DecodesTheLargestOutput) {
  std::string source(static_cast<size_t>(kMaxDeltaOutput), 'z');
  // A single copy of all 16 MiB shows that the upper size limit itself is accepted, not only sizes
  // below it.
  auto out = ApplyDelta(source, "PLD1" + Int32(kMaxDeltaOutput) + Record(0, kMaxDeltaOutput));
  ASSERT_TRUE(out.ok()) << out.Err().Text();
  EXPECT_EQ(out->size(), static_cast<size_t>(kMaxDeltaOutput));
}

struct Rejection {
  const char* name;
  std::string delta;
  const char* error;
};

TEST(DeltaTest, DecoderRejections) {
  const std::string source = "0123456789";
  // Declares a 4-byte output, so the records that follow are judged against 4 remaining bytes and
  // the 10-byte source.
  const std::string head4 = "PLD1" + Int32(4);
  const Rejection cases[] = {
      {"other magic", "PLD2" + Int32(4) + Record(0, 4), "Invalid patch header."},
      {"magic in lower case", "pld1" + Int32(4) + Record(0, 4), "Invalid patch header."},
      {"shorter than the magic", "PLD", "Invalid patch header."},
      {"no output size", "PLD1", "Invalid output size."},
      {"output size 0", "PLD1" + Int32(0), "Invalid output size."},
      {"negative output size", "PLD1" + Int32(-5), "Invalid output size."},
      {"output size past 16 MiB", "PLD1" + Int32(kMaxDeltaOutput + 1), "Invalid output size."},
      {"length 0", head4 + Record(0, 0), "Invalid patch length."},
      {"negative length", head4 + Record(-1, -3), "Invalid patch length."},
      {"length past the output", head4 + Record(0, 5), "Invalid patch length."},
      {"offset -2", head4 + Record(-2, 4), "Invalid patch offset."},
      {"range past the source", head4 + Record(7, 4), "Invalid patch offset."},
      {"truncated literal", head4 + Record(-1, 4, "ab"), "Truncated patch."},
      {"truncated record header", head4 + Record(0, 2) + Int32(0), "Truncated patch."},
      {"records stop short", head4 + Record(0, 2), "Truncated patch."},
      {"one byte after the last record", head4 + Record(0, 4) + "x", "Unexpected data at end of patch."},
      {"a record after the output is complete", head4 + Record(0, 4) + Record(0, 1), "Unexpected data at end of patch."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto out = ApplyDelta(source, c.delta);
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.Err().Text(), c.error);
  }
  // The same shapes with sound fields decode.
  auto mixed = ApplyDelta(source, head4 + Record(8, 2) + Record(-1, 2, "xy"));
  ASSERT_TRUE(mixed.ok()) << mixed.Err().Text();
  EXPECT_EQ(*mixed, "89xy");
}

}  // namespace
}  // namespace wisp::payload
