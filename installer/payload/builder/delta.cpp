/*
 * Builds and applies the PLD1 delta: EncodeDelta walks the target left to right, asks a
 * suffix-array index of the source for the longest match at each position, and emits literal and
 * copy records through Writer. Literal bytes pile up until a match is long enough to pay for a
 * copy record. ApplyDelta parses the same records back and checks every length and offset against
 * the declared output size and the source. EncodeDelta always runs its output through ApplyDelta
 * and compares the result with the target before returning it.
 */
#include "installer/payload/builder/delta.h"

#include <cstring>
#include <limits>

#include "installer/payload/builder/suffix_array.h"

namespace wisp::payload {
namespace {

// Keeps only the low 32 bits and writes them little-endian, so -1 becomes FF FF FF FF and 300
// becomes 2C 01 00 00.
void PutInt32(std::string& out, int64_t value) {
  auto v = static_cast<uint32_t>(static_cast<int32_t>(value));
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Expects *pos <= in.size(). It moves *pos forward only when four bytes are there to read, so on
// failure the position is left where it was.
bool GetInt32(std::string_view in, size_t* pos, int32_t* value) {
  if (in.size() - *pos < 4) return false;
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(in[*pos + i])) << (8 * i);
  *pos += 4;
  *value = static_cast<int32_t>(v);
  return true;
}

// Appends records to `out_`. It holds a view of the target and a reference to the output string,
// so both must outlive it.
class Writer {
 public:
  Writer(std::string_view target, std::string& out) : target_(target), out_(out) {}

  void Literal(int64_t from, int64_t to) {
    // An empty range writes nothing, which matters because the decoder refuses a record of length
    // 0.
    if (to <= from) return;
    PutInt32(out_, -1);
    PutInt32(out_, to - from);
    out_.append(target_.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
  }
  // A copy record is only the two fields; the bytes come from the source when the delta is
  // applied.
  void Copy(int64_t offset, int64_t length) {
    PutInt32(out_, offset);
    PutInt32(out_, length);
  }

 private:
  std::string_view target_;
  std::string& out_;
};

}  // namespace

Result<std::string> EncodeDelta(std::string_view source, std::string_view target, const EncodeOptions& options) {
  if (target.empty()) return Error("wisp: the patched file is empty; a delta must produce at least one byte");
  if (static_cast<int64_t>(target.size()) > kMaxDeltaOutput)
    return Errorf("wisp: the patched file has {} bytes; a delta produces at most {}", target.size(), kMaxDeltaOutput);
  // Copy offsets are int32 fields, so a larger source could not be addressed.
  if (source.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    return Errorf("wisp: the unpatched file has {} bytes; a delta copies from at most 2 GiB", source.size());

  std::string out(kDeltaMagic);
  // The target size goes in the header right after the magic. The decoder reads records until it
  // has produced this many bytes.
  PutInt32(out, static_cast<int64_t>(target.size()));
  Writer writer(target, out);

  SuffixArray index(source);
  const auto n = static_cast<int64_t>(target.size());
  int64_t pos = 0;
  int64_t literal_start = 0;
  // Where the source would continue if the target kept following the last
  // copy: equal-length matches there are preferred, which keeps copies in
  // runs and is usually what an edited file looks like.
  int64_t expected = -1;
  Match pending;  // the match at `pos` when the previous step already looked it up
  bool have_pending = false;
  while (pos < n) {
    Match here = have_pending ? pending : index.Longest(target.substr(static_cast<size_t>(pos)), expected);
    have_pending = false;
    // With a literal run open, a copy costs a record and also splits the run, so it needs a longer
    // match (16 by default instead of 12). For example, at pos 5 with literal_start 0 a 14-byte
    // match is skipped.
    int64_t needed = pos > literal_start ? options.min_copy_inside_literals : options.min_copy;
    if (here.length < needed) {
      ++pos;
      // Moves the preferred source position along with the target, so a run that resumes after a
      // changed byte is still found at the expected place.
      if (expected >= 0) ++expected;
      continue;
    }
    // One step of lazy matching: a clearly longer match one byte later is
    // worth a literal byte.
    if (pos + 1 < n) {
      int64_t next_expected = expected >= 0 ? expected + 1 : -1;
      Match next = index.Longest(target.substr(static_cast<size_t>(pos + 1)), next_expected);
      // With here at 20, a next match of 27 is 7 longer and is not taken, while 28 is. The byte at
      // pos then joins the literal run, and the looked-up match is reused through `pending`.
      if (next.length > here.length + 1 && next.length - here.length >= 8) {
        ++pos;
        expected = next_expected;
        pending = next;
        have_pending = true;
        continue;
      }
    }
    // Flushes the open literal run before the copy, so records appear in target order.
    writer.Literal(literal_start, pos);
    writer.Copy(here.offset, here.length);
    pos += here.length;
    literal_start = pos;
    // The next lookup prefers the source byte right after this copy.
    expected = here.offset + here.length;
  }
  // Emits whatever tail no copy covered. For a target with no usable matches this is the whole
  // delta body.
  writer.Literal(literal_start, n);

  // Decoding with the same rules as the install script means a delta that the script would refuse
  // never leaves this function.
  auto rebuilt = ApplyDelta(source, out);
  if (!rebuilt.ok()) return Errorf("wisp: the encoded delta does not decode: {}", rebuilt.Err());
  if (*rebuilt != target) return Error("wisp: the encoded delta does not rebuild the patched file");
  return out;
}

Result<std::string> ApplyDelta(std::string_view source, std::string_view delta) {
  // Fewer than four bytes, or any other magic (including a lower-case one), is a header error.
  if (delta.size() < 4 || delta.substr(0, 4) != kDeltaMagic) return Error("Invalid patch header.", ErrKind::kInvalid);
  size_t pos = 4;
  int32_t size = 0;
  // The output size must be 1 to 16 MiB inclusive, so a zero or negative size is refused before
  // anything is allocated.
  if (!GetInt32(delta, &pos, &size) || size < 1 || size > kMaxDeltaOutput)
    return Error("Invalid output size.", ErrKind::kInvalid);
  std::string out;
  out.reserve(static_cast<size_t>(size));
  // Each record adds at least one byte and never more than what remains, so the loop ends exactly
  // at `size` bytes.
  while (out.size() < static_cast<size_t>(size)) {
    int32_t offset = 0, length = 0;
    if (!GetInt32(delta, &pos, &offset) || !GetInt32(delta, &pos, &length))
      return Error("Truncated patch.", ErrKind::kInvalid);
    // The length is checked before the offset is looked at, so a record like (-1, -3) reports a
    // length error.
    if (length <= 0 || static_cast<size_t>(length) > static_cast<size_t>(size) - out.size())
      return Error("Invalid patch length.", ErrKind::kInvalid);
    if (offset == -1) {
      // Only offset -1 means literal. `pos` never passes delta.size(), so the subtraction cannot
      // wrap.
      if (delta.size() - pos < static_cast<size_t>(length)) return Error("Truncated patch.", ErrKind::kInvalid);
      out.append(delta.substr(pos, static_cast<size_t>(length)));
      pos += static_cast<size_t>(length);
      continue;
    }
    // The sum is taken in 64 bits so an offset near 2^31 plus a length cannot overflow, and any
    // negative offset other than -1 is refused here.
    if (offset < 0 || static_cast<int64_t>(offset) + length > static_cast<int64_t>(source.size()))
      return Error("Invalid patch offset.", ErrKind::kInvalid);
    out.append(source.substr(static_cast<size_t>(offset), static_cast<size_t>(length)));
  }
  // Any bytes left after the output is complete, including a whole extra record, are refused.
  if (pos != delta.size()) return Error("Unexpected data at end of patch.", ErrKind::kInvalid);
  return out;
}

}  // namespace wisp::payload
