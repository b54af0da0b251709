#pragma once
// A suffix array over the unpatched file, for finding the longest stretch of
// it that matches the patched file at a given position.
//
// Built by prefix doubling with counting sorts: O(n log n) time, three int32
// arrays of n entries. Meant for files up to a few hundred MiB.
//
// Any thread; immutable once built.

#include <cstdint>
#include <string_view>
#include <vector>

namespace wisp::payload {

struct Match {
  int64_t offset = -1;  // in the indexed text; -1 when nothing matches
  int64_t length = 0;
};

class SuffixArray {
 public:
  // `text` must outlive the array.
  explicit SuffixArray(std::string_view text);

  // The longest prefix of `query` that occurs in the text, and where. Among
  // equally long matches the one nearest to `near` is preferred, so that
  // successive copies tend to continue one another.
  Match Longest(std::string_view query, int64_t near = -1) const;

  const std::vector<int32_t>& Order() const { return sa_; }

 private:
  std::string_view text_;
  std::vector<int32_t> sa_;
};

}  // namespace wisp::payload
