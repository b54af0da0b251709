#include "installer/payload/builder/suffix_array.h"

#include <algorithm>
#include <cstring>

namespace wisp::payload {
namespace {

int64_t CommonPrefix(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  size_t i = 0;
  while (i < n && a[i] == b[i]) ++i;
  return static_cast<int64_t>(i);
}

// Three-way comparison of the text's suffix at `pos` with `query`, over the
// query's length at most (a suffix that has the whole query as prefix is equal).
int CompareSuffix(std::string_view text, int32_t pos, std::string_view query) {
  std::string_view suffix = text.substr(static_cast<size_t>(pos));
  size_t n = std::min(suffix.size(), query.size());
  int c = std::memcmp(suffix.data(), query.data(), n);
  if (c != 0) return c;
  return suffix.size() < query.size() ? -1 : 0;
}

}  // namespace

SuffixArray::SuffixArray(std::string_view text) : text_(text) {
  const int32_t n = static_cast<int32_t>(text.size());
  sa_.resize(n);
  if (n == 0) return;
  std::vector<int32_t> rank(n), next(n), count(std::max<int32_t>(n, 256) + 1);

  // Round 0: order by the first byte.
  for (int32_t i = 0; i < n; ++i) ++count[static_cast<unsigned char>(text[i]) + 1];
  for (size_t i = 1; i < count.size(); ++i) count[i] += count[i - 1];
  for (int32_t i = 0; i < n; ++i) sa_[count[static_cast<unsigned char>(text[i])]++] = i;
  rank[sa_[0]] = 0;
  for (int32_t i = 1; i < n; ++i)
    rank[sa_[i]] = rank[sa_[i - 1]] + (text[sa_[i]] != text[sa_[i - 1]] ? 1 : 0);

  // Each round sorts by the pair (rank[i], rank[i + k]), doubling k, until
  // every suffix has a rank of its own.
  std::vector<int32_t> by_second(n);
  for (int32_t k = 1; rank[sa_[n - 1]] < n - 1; k <<= 1) {
    int32_t p = 0;
    for (int32_t i = n - k; i < n; ++i) by_second[p++] = i;  // no second half: smallest
    for (int32_t i = 0; i < n; ++i)
      if (sa_[i] >= k) by_second[p++] = sa_[i] - k;
    std::fill(count.begin(), count.end(), 0);
    for (int32_t i = 0; i < n; ++i) ++count[rank[i] + 1];
    for (size_t i = 1; i < count.size(); ++i) count[i] += count[i - 1];
    for (int32_t i = 0; i < n; ++i) sa_[count[rank[by_second[i]]]++] = by_second[i];
    auto second = [&](int32_t i) { return i + k < n ? rank[i + k] : -1; };
    next[sa_[0]] = 0;
    for (int32_t i = 1; i < n; ++i) {
      int32_t a = sa_[i - 1], b = sa_[i];
      bool differs = rank[a] != rank[b] || second(a) != second(b);
      next[b] = next[a] + (differs ? 1 : 0);
    }
    rank.swap(next);
  }
}

Match SuffixArray::Longest(std::string_view query, int64_t near) const {
  Match best;
  if (sa_.empty() || query.empty()) return best;
  // The suffix sharing the longest prefix with the query sits next to the
  // place where the query would be inserted in sorted order.
  size_t lo = 0, hi = sa_.size();
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (CompareSuffix(text_, sa_[mid], query) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  auto consider = [&](size_t idx) {
    int32_t pos = sa_[idx];
    int64_t len = CommonPrefix(text_.substr(static_cast<size_t>(pos)), query);
    bool nearer = near >= 0 && best.offset >= 0 && std::llabs(pos - near) < std::llabs(best.offset - near);
    if (len > best.length || (len == best.length && len > 0 && nearer)) best = {pos, len};
  };
  if (lo > 0) consider(lo - 1);
  if (lo < sa_.size()) consider(lo);
  // Equally long matches lie in one run around the insertion point; walk a
  // short way to find one near `near`.
  if (near >= 0 && best.length > 0) {
    for (size_t idx = lo, steps = 0; idx < sa_.size() && steps < 32; ++idx, ++steps) {
      if (CommonPrefix(text_.substr(static_cast<size_t>(sa_[idx])), query) < best.length) break;
      consider(idx);
    }
    for (size_t idx = lo, steps = 0; idx-- > 0 && steps < 32; ++steps) {
      if (CommonPrefix(text_.substr(static_cast<size_t>(sa_[idx])), query) < best.length) break;
      consider(idx);
    }
  }
  return best;
}

}  // namespace wisp::payload
