/*
 * Tests Pipe with one or two threads: the limit and on_full hand-over, bounded buffering while
 * streaming, the reason attached to each short read, read timeouts, and a blocked writer freed
 * when the reader leaves.
 */
#include "schemestream/pipe.h"

#include <atomic>
#include <future>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace wisp {
namespace {

constexpr size_t kChunk = 256 * 1024;

TEST(Pipe, ExactlyTheLimitIsAnsweredWithoutHandOver) {
  int full_calls = 0;
  Pipe pipe(Pipe::kSchemeLimit, [&] { ++full_calls; });
  std::string chunk(kChunk, 'x');
  // Each 256 KiB write starts below the 1 MiB limit (at 0, 256, 512 and 768 KiB), so on_full never
  // fires; a fifth write would find exactly the limit buffered.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(pipe.Write(chunk).ok());
  EXPECT_EQ(full_calls, 0);
  pipe.Close();
  EXPECT_EQ(pipe.Take().size(), Pipe::kSchemeLimit);
}

TEST(Pipe, LargeResponseStreamsWithBoundedBuffer) {
  // The engine starts reading only once it was handed the stream (on_full).
  std::atomic<int> full_calls = 0;
  std::atomic<size_t> most = 0;
  std::promise<void> handed_over;
  Pipe* self = nullptr;
  Pipe pipe(Pipe::kSchemeLimit, [&] {
    if (++full_calls == 1) handed_over.set_value();
  });
  self = &pipe;
  const size_t total = 10u << 20;
  std::thread writer([&] {
    std::string chunk(kChunk, 'y');
    for (size_t sent = 0; sent < total; sent += kChunk) {
      ASSERT_TRUE(self->Write(chunk).ok());
      most = std::max(most.load(), self->Buffered());
    }
    self->Close();
  });
  // The writer's fifth write finds 1 MiB buffered and calls on_full, so reading starts only once
  // the buffer has reached the limit.
  handed_over.get_future().wait();
  EXPECT_GE(pipe.Buffered(), Pipe::kSchemeLimit);
  size_t got = 0;
  std::string buf(64 * 1024, 0);
  for (;;) {
    // Writes come in multiples of 64 KiB, so each read waits for a full buffer and the last one
    // copies nothing and reports EOF.
    auto n = pipe.Read(buf.data(), buf.size());
    got += n.count;
    if (n.err) {
      EXPECT_TRUE(n.err->Is(ErrKind::kEOF)) << n.err->Text();
      break;
    }
    most = std::max(most.load(), pipe.Buffered());
  }
  writer.join();
  EXPECT_EQ(got, total);
  EXPECT_EQ(full_calls, 1);
  // One admitted write may overshoot the limit, hence limit plus one chunk; full_calls stays 1
  // because full_ is never reset.
  EXPECT_LE(most.load(), Pipe::kSchemeLimit + kChunk);
}

TEST(Pipe, ShortReadsSayWhy) {
  struct Case {
    const char* name;
    void (*end)(Pipe&);
    std::string want;
  } cases[] = {
      {"closed", [](Pipe& p) { p.Close(); }, "EOF"},
      {"failed", [](Pipe& p) { p.Fail(Error("boom")); p.Fail(Error("second")); }, "boom"},
      {"released", [](Pipe& p) { p.Release(); }, std::string(kReaderGoneText)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pipe pipe;
    ASSERT_TRUE(pipe.Write("abc").ok());
    c.end(pipe);
    char out[8];
    auto n = pipe.Read(out, sizeof out);
    ASSERT_TRUE(n.err);
    EXPECT_EQ(n.err->Text(), c.want);
    // What was buffered still arrives with the end, unless the reader left.
    EXPECT_EQ(n.count, c.want == kReaderGoneText ? 0u : 3u);
  }
}

TEST(Pipe, ReadWithTimeoutGivesUp) {
  Pipe pipe;
  char out[4];
  // With nothing written, the 20 ms deadline passes and the read returns zero bytes with the
  // no-data error.
  auto n = pipe.Read(out, sizeof out, std::chrono::milliseconds(20));
  ASSERT_TRUE(n.err);
  EXPECT_EQ(n.err->Text(), "wisp: no data to read in time");
  EXPECT_EQ(n.count, 0u);
  ASSERT_TRUE(pipe.Write("ab").ok());
  n = pipe.Read(out, sizeof out, std::chrono::milliseconds(20));
  EXPECT_FALSE(n.err);  // a partial read that got something is not an error
  EXPECT_EQ(n.count, 2u);
}

TEST(Pipe, WriterStopsOnceTheReaderIsGone) {
  Pipe pipe(4);
  ASSERT_TRUE(pipe.Write("abcd").ok());
  std::thread reader_leaves([&] { pipe.Release(); });
  // Limit 4 with "abcd" buffered leaves no room, so this write blocks until Release wakes it; if
  // Release runs first, it fails at once with the same error.
  Status st = pipe.Write("efgh");  // waits: full and no on_full
  reader_leaves.join();
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.Err().Text(), kReaderGoneText);
  EXPECT_EQ(pipe.Buffered(), 0u);
}

}  // namespace
}  // namespace wisp
