#include "windows/com.h"

#include <string>

#include <gtest/gtest.h>

#include "base/system_dlls.h"
#include "windows/com_handler.h"

namespace wisp::windows {

// The shape of every WebView2 handler: IUnknown's entries, then Invoke(a, b).
// Outside the anonymous namespace, like a real interface declaration: with
// internal linkage and no implementation in sight, the compiler may assume no
// object of the type exists and turn calls into traps.
struct TwoArgHandler : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(void* a, void* b) = 0;
};

namespace {

TEST(ComTest, GuidMatchesTheSystemIdentifiers) {
  constexpr GUID marshal = Guid("00000003-0000-0000-C000-000000000046");
  EXPECT_TRUE(IsEqualGUID(marshal, IID_IMarshal));
  EXPECT_TRUE(IsEqualGUID(Guid("00000000-0000-0000-c000-000000000046"), IID_IUnknown));
  EXPECT_TRUE(IsEqualGUID(Guid("not a guid"), GUID{}));
}

TEST(ComTest, HresultErrorAndFailed) {
  EXPECT_EQ(HresultError("ICustomDestinationList::CommitList", E_ACCESSDENIED).Text(),
            "wisp: ICustomDestinationList::CommitList failed (HRESULT 0x80070005)");
  EXPECT_TRUE(Failed(E_FAIL));
  EXPECT_FALSE(Failed(S_OK));
  EXPECT_FALSE(Failed(S_FALSE));
}

TEST(ComTest, U16DropsEmbeddedNulAndStaysTerminated) {
  std::wstring text = U16(std::string("ab\0c\xF0\x9F\x90\x84", 8));
  EXPECT_EQ(text, L"abc\xD83D\xDC04");
  EXPECT_EQ(text.c_str()[text.size()], L'\0');
  EXPECT_EQ(Utf16Units(std::string("ab\0c", 4)), 3u);
  EXPECT_EQ(Wstr(text.c_str()), "abc\xF0\x9F\x90\x84");
  EXPECT_EQ(Wstr(nullptr), "");
}

TEST(ComTest, TakeWstrFreesWithTheTaskAllocator) {
  auto* p = static_cast<wchar_t*>(Ole32().CoTaskMemAlloc(4 * sizeof(wchar_t)));
  ASSERT_NE(p, nullptr);
  p[0] = L'h';
  p[1] = L'\x4F60';
  p[2] = 0;
  EXPECT_EQ(TakeWstr(p), "h\xE4\xBD\xA0");
  EXPECT_EQ(TakeWstr(nullptr), "");
}

TEST(ComTest, MemStreamReadsBackAcrossChunks) {
  for (size_t size : {size_t{0}, size_t{5}, size_t{64 * 1024}, size_t{200 * 1024 + 7}}) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 31 + 7);
    ComPtr<IStream> stream = MemStream(bytes);
    ASSERT_TRUE(stream) << size;
    EXPECT_EQ(ReadStream(stream.Get()), bytes) << size;
  }
  EXPECT_EQ(ReadStream(nullptr), "");
}

TEST(ComTest, DpiAndBuildHaveSaneValues) {
  EXPECT_GE(DpiOf(nullptr), 96u);
  EXPECT_GT(OsBuild(), 0u);  // the prefix runs as Windows 10
}

// The callback object's QueryInterface: the marshalling interfaces are refused
// (so the object stays in its apartment), every other interface is itself.
TEST(ComHandlerTest, QueryInterfaceTable) {
  IUnknown* handler = NewHandler([](void*, void*) {});
  struct Case {
    const char* iid;
    bool self;
  };
  const Case cases[] = {
      {"00000003-0000-0000-C000-000000000046", false},  // IMarshal
      {"94EA2B94-E9CC-49E0-C0FF-EE64CA8F5B90", false},  // IAgileObject
      {"ECC8691B-C1DB-4DC0-855E-65F6C551AF49", false},  // INoMarshal
      {"00000000-0000-0000-C000-000000000046", true},   // IUnknown
      {"49511172-CC67-4BCA-9923-137112F4C4CC", true},   // a WebView2 completion handler
      {"4E8A3389-C9D8-4BD2-B6B5-124FEE6C7A33", true},   // another
  };
  for (const Case& c : cases) {
    void* out = reinterpret_cast<void*>(1);
    HRESULT hr = handler->QueryInterface(Guid(c.iid), &out);
    if (c.self) {
      EXPECT_EQ(hr, S_OK) << c.iid;
      EXPECT_EQ(out, handler) << c.iid;
      if (out) static_cast<IUnknown*>(out)->Release();
    } else {
      EXPECT_EQ(hr, E_NOINTERFACE) << c.iid;
      EXPECT_EQ(out, nullptr) << c.iid;
    }
  }
  EXPECT_EQ(handler->Release(), 0u);
}

TEST(ComHandlerTest, InvokeRunsWhileReferencedAndForgetsOnLastRelease) {
  size_t before = LiveHandlers();
  void* seen_a = nullptr;
  void* seen_b = nullptr;
  int a = 0, b = 0;
  IUnknown* handler = NewHandler([&](void* x, void* y) -> HRESULT {
    seen_a = x;
    seen_b = y;
    return E_ABORT;
  });
  EXPECT_EQ(LiveHandlers(), before + 1);
  auto* typed = HandlerAs<TwoArgHandler>(handler);
  EXPECT_EQ(typed->Invoke(&a, &b), E_ABORT);
  EXPECT_EQ(seen_a, &a);
  EXPECT_EQ(seen_b, &b);

  EXPECT_EQ(handler->AddRef(), 2u);
  EXPECT_EQ(handler->Release(), 1u);
  EXPECT_EQ(handler->Release(), 0u);
  EXPECT_EQ(LiveHandlers(), before);
}

TEST(ComHandlerTest, WithHandlerReleasesItsReferenceAfterUse) {
  size_t before = LiveHandlers();
  int calls = 0;
  TwoArgHandler* kept = nullptr;
  int result = WithHandler<TwoArgHandler>([&](void*, void*) { ++calls; },
                                          [&](TwoArgHandler* h) {
                                            h->AddRef();  // as a COM method keeps its handler
                                            kept = h;
                                            return 42;
                                          });
  EXPECT_EQ(result, 42);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(LiveHandlers(), before + 1);
  EXPECT_EQ(kept->Invoke(nullptr, nullptr), S_OK);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(kept->Release(), 0u);
  EXPECT_EQ(LiveHandlers(), before);
}

// A handler's function may release another handler (or itself): the registry
// lock is not held while it runs.
TEST(ComHandlerTest, FunctionMayReleaseHandlers) {
  IUnknown* other = NewHandler([](void*, void*) {});
  IUnknown* self = nullptr;
  self = NewHandler([&](void*, void*) {
    other->Release();
    self->Release();
  });
  size_t before = LiveHandlers();
  EXPECT_EQ(HandlerAs<TwoArgHandler>(self)->Invoke(nullptr, nullptr), S_OK);
  EXPECT_EQ(LiveHandlers(), before - 2);
}

}  // namespace
}  // namespace wisp::windows
