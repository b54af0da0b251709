/*
 * Tests the body stream through a Fixture that makes each stream on the test thread, so that
 * thread counts as the UI thread, over a pipe the test keeps and with a cancellable context.
 * QueryInterface is checked for pointers, aggregation and reference counts, and Read's result for
 * each state the pipe can end in. Seek, Stat and the unsupported methods are checked against their
 * fixed answers. The last two tests compare the one-second UI-thread wait with a worker's longer
 * wait, and check that the last Release unregisters the stream, cancels the context and stops the
 * writer.
 */
#include "windows/body_stream.h"

#include <chrono>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "windows/com.h"

namespace wisp::windows {
namespace {

constexpr GUID kIidUnknown = Guid("00000000-0000-0000-C000-000000000046");
constexpr GUID kIidSequentialStream = Guid("0C733A30-2A1C-11CE-ADE5-00AA0044773A");
constexpr GUID kIidStream = Guid("0000000C-0000-0000-C000-000000000046");
constexpr GUID kIidMarshal = Guid("00000003-0000-0000-C000-000000000046");
constexpr GUID kIidAgileObject = Guid("94EA2B94-E9CC-49E0-C0FF-EE64CA8F5B90");
constexpr GUID kIidDispatch = Guid("00020400-0000-0000-C000-000000000046");

// A stream over its own pipe, made on the test thread (which thus counts as the
// UI thread), with the request's context.
struct Fixture {
  explicit Fixture(int64_t size = -1) {
    auto [ctx, cancel] = Context::WithCancel(Context::Background());
    context = ctx;
    // The fixture keeps its own pipe reference, so writes and checks still work after the stream
    // has let go of it.
    Result<IStream*> made = NewBodyStream(pipe, size, cancel);
    EXPECT_TRUE(made.ok()) << made.Err().Text();
    stream = made.ok() ? *made : nullptr;
  }
  ~Fixture() {
    // Tests that drop the last reference themselves null stream first, so it is not released
    // twice.
    if (stream) stream->Release();
  }
  std::shared_ptr<Pipe> pipe = std::make_shared<Pipe>();
  ContextPtr context;
  IStream* stream = nullptr;
};

// AddRef then Release returns the count as it was: 1 for a fresh stream.
ULONG Refs(IUnknown* p) {
  p->AddRef();
  return p->Release();
}

TEST(BodyStream, QueryInterface) {
  Fixture f;
  ASSERT_TRUE(f.stream);
  for (const GUID& iid : {kIidUnknown, kIidSequentialStream, kIidStream, kIidAgileObject}) {
    void* out = nullptr;
    ASSERT_EQ(f.stream->QueryInterface(iid, &out), S_OK);
    EXPECT_EQ(out, static_cast<void*>(f.stream));
    // Each successful query adds one reference: 1 becomes 2, and the Release below returns it to
    // 1.
    EXPECT_EQ(Refs(f.stream), 2u);
    f.stream->Release();
  }
  // IMarshal is the free-threaded marshaler's, aggregated: its identity is the
  // stream.
  IUnknown* marshal = nullptr;
  ASSERT_EQ(f.stream->QueryInterface(kIidMarshal, reinterpret_cast<void**>(&marshal)), S_OK);
  ASSERT_NE(marshal, nullptr);
  EXPECT_NE(static_cast<void*>(marshal), static_cast<void*>(f.stream));
  IUnknown* identity = nullptr;
  ASSERT_EQ(marshal->QueryInterface(kIidUnknown, reinterpret_cast<void**>(&identity)), S_OK);
  // Aggregation: the marshaler's pointer differs, yet asking it for IUnknown yields the stream
  // itself.
  EXPECT_EQ(static_cast<void*>(identity), static_cast<void*>(f.stream));
  identity->Release();
  marshal->Release();

  // Preset to non-null so the test sees a failed query clear it.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(f.stream->QueryInterface(kIidDispatch, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  // Back at 1, so no query left a reference behind.
  EXPECT_EQ(Refs(f.stream), 1u);
}

TEST(BodyStream, ReadResults) {
  struct Case {
    const char* name;
    const char* buffered;
    void (*end)(Pipe&);
    ULONG ask;
    HRESULT want;
    ULONG count;
  };
  const Case cases[] = {
      {"full read", "abcdefgh", nullptr, 4, S_OK, 4},
      {"end of data", "abc", [](Pipe& p) { p.Close(); }, 8, S_FALSE, 3},
      {"end, nothing left", "", [](Pipe& p) { p.Close(); }, 8, S_FALSE, 0},
      {"broken, nothing read", "", [](Pipe& p) { p.Fail(Error("wisp: boom")); }, 8, STG_E_READFAULT, 0},
      {"broken after some bytes", "ab", [](Pipe& p) { p.Fail(Error("wisp: boom")); }, 8, S_OK, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    ASSERT_TRUE(f.pipe->Write(c.buffered).ok());
    if (c.end) c.end(*f.pipe);
    char buf[16] = {};
    // A sentinel that Read must overwrite in every case.
    ULONG read = 99;
    EXPECT_EQ(f.stream->Read(buf, c.ask, &read), c.want);
    EXPECT_EQ(read, c.count);
    // Delivered bytes must be the first count bytes of what was buffered.
    EXPECT_EQ(std::string(buf, read), std::string(c.buffered).substr(0, c.count));
  }
}

TEST(BodyStream, SeekOnlyReportsThePosition) {
  Fixture f;
  ASSERT_TRUE(f.pipe->Write("0123456789").ok());
  char buf[4];
  ASSERT_EQ(f.stream->Read(buf, 4, nullptr), S_OK);
  struct Case {
    LONGLONG move;
    DWORD origin;
    HRESULT want;
  };
  const Case cases[] = {
      {0, STREAM_SEEK_CUR, S_OK},
      {4, STREAM_SEEK_SET, S_OK},
      {0, STREAM_SEEK_SET, STG_E_INVALIDFUNCTION},
      {1, STREAM_SEEK_CUR, STG_E_INVALIDFUNCTION},
      {-1, STREAM_SEEK_CUR, STG_E_INVALIDFUNCTION},
      {0, STREAM_SEEK_END, STG_E_INVALIDFUNCTION},
  };
  for (const Case& c : cases) {
    LARGE_INTEGER move;
    move.QuadPart = c.move;
    ULARGE_INTEGER at;
    // A sentinel, checked only when the seek succeeds.
    at.QuadPart = 77;
    EXPECT_EQ(f.stream->Seek(move, c.origin, &at), c.want) << c.move << " " << c.origin;
    if (c.want == S_OK) {
      EXPECT_EQ(at.QuadPart, 4u);
    }
  }
}

TEST(BodyStream, StatGivesTheDeclaredSize) {
  Fixture undeclared;
  STATSTG stat;
  EXPECT_EQ(undeclared.stream->Stat(&stat, STATFLAG_NONAME), E_NOTIMPL);
  Fixture declared(1234);
  // Filled with 0xAB so that fields Stat leaves unzeroed would show.
  std::memset(&stat, 0xAB, sizeof stat);
  ASSERT_EQ(declared.stream->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.type, static_cast<DWORD>(STGTY_STREAM));
  EXPECT_EQ(stat.cbSize.QuadPart, 1234u);
  EXPECT_EQ(stat.pwcsName, nullptr);
  EXPECT_EQ(stat.grfMode, 0u);
}

TEST(BodyStream, ReadOnlyAndForwardOnly) {
  Fixture f;
  ULARGE_INTEGER size{};
  ULONG written = 5;
  EXPECT_EQ(f.stream->Write("x", 1, &written), STG_E_ACCESSDENIED);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(f.stream->SetSize(size), E_NOTIMPL);
  EXPECT_EQ(f.stream->CopyTo(nullptr, size, nullptr, nullptr), E_NOTIMPL);
  EXPECT_EQ(f.stream->Commit(0), S_OK);
  EXPECT_EQ(f.stream->Revert(), E_NOTIMPL);
  EXPECT_EQ(f.stream->LockRegion(size, size, 0), E_NOTIMPL);
  EXPECT_EQ(f.stream->UnlockRegion(size, size, 0), E_NOTIMPL);
  IStream* clone = nullptr;
  EXPECT_EQ(f.stream->Clone(&clone), E_NOTIMPL);
}

TEST(BodyStream, UIThreadReadGivesUpAfterASecond) {
  Fixture f;
  char buf[8];
  ULONG read = 9;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(f.stream->Read(buf, sizeof buf, &read), STG_E_READFAULT);
  // 900 ms leaves clock slack under the one-second limit.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
  EXPECT_EQ(read, 0u);
  Status write = f.pipe->Write("late");
  ASSERT_FALSE(write.ok());
  EXPECT_EQ(write.Err().Text(), kUIThreadReadText);
  // The timeout also cancelled the request's context.
  EXPECT_TRUE(f.context->Done());

  // Off the UI thread a read waits as long as the writer needs.
  Fixture g;
  HRESULT hr = E_FAIL;
  std::thread reader([&] { hr = g.stream->Read(buf, 4, &read); });
  // 1200 ms is longer than the UI-thread limit, yet the worker's read still succeeds.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  ASSERT_TRUE(g.pipe->Write("abcd").ok());
  reader.join();
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(read, 4u);
}

TEST(BodyStream, LastReleaseStopsTheWriterAndCancels) {
  // Counted relative to any streams already alive in this process.
  const size_t before = LiveBodyStreams();
  Fixture f;
  EXPECT_EQ(LiveBodyStreams(), before + 1);
  f.stream->AddRef();
  f.stream->Release();
  // A balanced AddRef and Release does not reach zero, so nothing is cancelled.
  EXPECT_FALSE(f.context->Done());
  f.stream->Release();
  // Nulled so the fixture's destructor does not release again.
  f.stream = nullptr;
  EXPECT_EQ(LiveBodyStreams(), before);
  EXPECT_TRUE(f.context->Done());
  Status write = f.pipe->Write("more");
  ASSERT_FALSE(write.ok());
  // With the pipe released, a late write fails with the pipe's reader-gone text.
  EXPECT_EQ(write.Err().Text(), kReaderGoneText);
}

}  // namespace
}  // namespace wisp::windows
