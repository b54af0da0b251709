/*
 * Tests the hand-made options object through the real interface's entries. Getters return the
 * constructor's texts, or null for empty ones; setters succeed without effect; null outputs give
 * E_POINTER. QueryInterface and reference counting are checked to keep the live-object count in
 * step. MakeOptions adopts the one initial reference, so each object is released when its ComPtr
 * goes.
 */
#include "windows/environment_options.h"

#include <gtest/gtest.h>

#include "base/system_dlls.h"
#include "windows/com.h"
#include "windows/webview2_api.h"

namespace wisp::windows {
namespace {

using wv2::ICoreWebView2EnvironmentOptions;

ComPtr<ICoreWebView2EnvironmentOptions> MakeOptions(std::string_view language, std::string_view arguments) {
  return ComPtr<ICoreWebView2EnvironmentOptions>::Adopt(
      reinterpret_cast<ICoreWebView2EnvironmentOptions*>(NewEnvironmentOptions(language, arguments)));
}

// Calls a text getter and returns what it gave ("(null)" for null).
template <class Getter>
std::string Read(Getter getter) {
  LPWSTR text = nullptr;
  HRESULT hr = getter(&text);
  EXPECT_EQ(hr, S_OK);
  // Null is reported as the literal (null), so a null result can be told apart from an empty one.
  return text ? TakeWstr(text) : "(null)";
}

TEST(EnvironmentOptionsTest, Getters) {
  // Two distinct texts make a swapped language or arguments slot in the table show up.
  auto options = MakeOptions("zh-TW", "--autoplay-policy=no-user-gesture-required");
  ICoreWebView2EnvironmentOptions* o = options.Get();
  EXPECT_EQ(Read([&](LPWSTR* v) { return o->get_Language(v); }), "zh-TW");
  EXPECT_EQ(Read([&](LPWSTR* v) { return o->get_AdditionalBrowserArguments(v); }),
            "--autoplay-policy=no-user-gesture-required");
  // The version comes from kTargetBrowserVersion, not from the constructor arguments.
  EXPECT_EQ(Read([&](LPWSTR* v) { return o->get_TargetCompatibleBrowserVersion(v); }), "86.0.616.0");
  BOOL sso = TRUE;
  EXPECT_EQ(o->get_AllowSingleSignOnUsingOSPrimaryAccount(&sso), S_OK);
  EXPECT_EQ(sso, FALSE);

  // Setters are accepted and change nothing.
  EXPECT_EQ(o->put_Language(L"fr"), S_OK);
  EXPECT_EQ(o->put_AdditionalBrowserArguments(L"--x"), S_OK);
  EXPECT_EQ(o->put_TargetCompatibleBrowserVersion(L"1.0"), S_OK);
  EXPECT_EQ(o->put_AllowSingleSignOnUsingOSPrimaryAccount(TRUE), S_OK);
  // Read back after the puts: the constructor's values are still there.
  EXPECT_EQ(Read([&](LPWSTR* v) { return o->get_Language(v); }), "zh-TW");
  EXPECT_EQ(Read([&](LPWSTR* v) { return o->get_AdditionalBrowserArguments(v); }),
            "--autoplay-policy=no-user-gesture-required");

  // Empty texts read as null; null outputs are refused.
  auto empty = MakeOptions("", "");
  EXPECT_EQ(Read([&](LPWSTR* v) { return empty->get_Language(v); }), "(null)");
  EXPECT_EQ(Read([&](LPWSTR* v) { return empty->get_AdditionalBrowserArguments(v); }), "(null)");
  // CopyOut checks the output pointer before looking at the text, so even a non-empty value
  // answers E_POINTER.
  EXPECT_EQ(o->get_Language(nullptr), E_POINTER);
  EXPECT_EQ(o->get_AdditionalBrowserArguments(nullptr), E_POINTER);
  EXPECT_EQ(o->get_TargetCompatibleBrowserVersion(nullptr), E_POINTER);
  EXPECT_EQ(o->get_AllowSingleSignOnUsingOSPrimaryAccount(nullptr), E_POINTER);
}

TEST(EnvironmentOptionsTest, QueryInterfaceAndLifetime) {
  size_t before = LiveEnvironmentOptions();
  // Kept as a raw pointer so the test controls every Release and can watch the count reach zero.
  ICoreWebView2EnvironmentOptions* o =
      reinterpret_cast<ICoreWebView2EnvironmentOptions*>(NewEnvironmentOptions("en", ""));
  EXPECT_EQ(LiveEnvironmentOptions(), before + 1);

  struct {
    IID iid;
    HRESULT want;
  } cases[] = {
      {Guid("00000000-0000-0000-C000-000000000046"), S_OK},  // IUnknown
      {wv2::IID_ICoreWebView2EnvironmentOptions, S_OK},
      {wv2::IID_ICoreWebView2Environment, E_NOINTERFACE},
      {Guid("00000003-0000-0000-C000-000000000046"), E_NOINTERFACE},  // IMarshal
  };
  for (const auto& c : cases) {
    // Seeded non-null so a refusal can be seen to clear it.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(o->QueryInterface(c.iid, &out), c.want);
    if (c.want == S_OK) {
      EXPECT_EQ(out, o);
      // Falling back to one shows the successful query added exactly one reference.
      EXPECT_EQ(o->Release(), 1u) << "the answer carried a reference of its own";
    } else {
      EXPECT_EQ(out, nullptr);
    }
  }
  EXPECT_EQ(o->QueryInterface(cases[0].iid, nullptr), E_POINTER);

  EXPECT_EQ(o->AddRef(), 2u);
  EXPECT_EQ(o->Release(), 1u);
  EXPECT_EQ(LiveEnvironmentOptions(), before + 1);
  // The last release removes the object from the registry, bringing the live count back down.
  EXPECT_EQ(o->Release(), 0u);
  EXPECT_EQ(LiveEnvironmentOptions(), before);
}

}  // namespace
}  // namespace wisp::windows
