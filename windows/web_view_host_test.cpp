// The WebView2 host against a stand-in runtime: objects that implement our
// declarations minimally and record, in one log, the order in which the host
// calls them. Completions are held until a test delivers them, as the real
// runtime delivers them later from the message loop. What is checked is the
// ORDER of calls and what the core hears; the method-table layout is the
// declarations' own check (webview2_api_check).

#include "windows/web_view_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/system_dlls.h"
#include "platform/base_window.h"
#include "windows/com.h"
#include "windows/wv2_stubs_test.h"

namespace wisp::windows::testing {

// What every handler object is: IUnknown, then Invoke with two arguments.
// Declared outside an anonymous namespace, like a real interface, so the
// compiler cannot assume no object of the type exists.
struct Invokable : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(void* a, void* b) = 0;
};

// IUnknown for a stand-in. Lifetime belongs to the test, so Release never
// deletes; the count is kept to see that references are given back.
template <class Stub>
class Fake : public Stub {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, Stub::Interface::kIid)) {
      *out = this;
      this->AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  ULONG refs = 1;
};

struct Runtime;

// Copies the text with its terminator into CoTaskMemAlloc memory, the COM convention for LPWSTR
// out-parameters, whose caller frees them: "ab" becomes 3 wchar_t, 6 bytes.
wchar_t* TaskString(const std::string& text) {
  std::wstring w = U16(text);
  auto* out = static_cast<wchar_t*>(Ole32().CoTaskMemAlloc((w.size() + 1) * sizeof(wchar_t)));
  std::copy(w.c_str(), w.c_str() + w.size() + 1, out);
  return out;
}

// A handler the runtime holds until a test delivers it.
struct Held {
  // Carries the one reference Hold added, which Deliver gives back.
  Invokable* handler = nullptr;
  std::string value;  // a script id, a protocol answer
};

// The extra reference keeps the handler alive after the call that passed it returns, until a test
// delivers it.
Held Hold(void* handler, std::string value = {}) {
  auto* h = static_cast<Invokable*>(handler);
  h->AddRef();
  return Held{h, std::move(value)};
}

// Invokes the handler, then drops exactly the reference Hold took. Copies of a Held add no
// reference, so each Held is delivered at most once.
void Deliver(Held held, void* a, void* b) {
  held.handler->Invoke(a, b);
  held.handler->Release();
}

// Carries an HRESULT in Invoke's first pointer argument. Going through uint32_t zero-extends a
// negative HRESULT such as E_FAIL rather than sign-extending it.
void* HresultAsArg(HRESULT hr) { return reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<uint32_t>(hr))); }

// State every fake writes to. The log keeps the host's calls in order, the three queues hold
// pending completions oldest first, and events keeps the handler last registered under each event
// name.
struct Runtime {
  std::vector<std::string> log;
  std::deque<Held> controllers, scripts, protocol;
  std::map<std::string, Invokable*> events;
  // Pre-incremented, so script ids are s1, s2, s3 in order of AddScript across the whole test,
  // with removals reusing none.
  int next_script = 0;
  // What get_Source reports; a test sets it to see how the host maps the engine's URL back.
  std::string source = "about:blank";
  bool cancel = false;
};

class FakeSettings : public Fake<StubSettings> {};

class FakeWebView : public Fake<StubWebView> {
 public:
  explicit FakeWebView(Runtime& rt) : rt_(rt) {}
  // Hands out the embedded settings object with an added reference, as a getter must.
  HRESULT STDMETHODCALLTYPE get_Settings(wv2::ICoreWebView2Settings** out) override {
    settings.AddRef();
    *out = &settings;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
    rt_.log.push_back("Navigate " + Wstr(uri));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override {
    *uri = TaskString(rt_.source);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script, wv2::ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override {
    std::string id = "s" + std::to_string(++rt_.next_script);
    rt_.log.push_back("AddScript " + id + " " + Wstr(script));
    // The id travels with the completion, so ConfirmScript can answer with the id this call was
    // given.
    rt_.scripts.push_back(Hold(handler, id));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) override {
    rt_.log.push_back("RemoveScript " + Wstr(id));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(
      LPCWSTR method, LPCWSTR params, wv2::ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* handler) override {
    // Only the method name is logged; the parameters are ignored and the completion waits in the
    // protocol queue with no value.
    rt_.log.push_back("Protocol " + Wstr(method));
    rt_.protocol.push_back(Hold(handler));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, wv2::COREWEBVIEW2_WEB_RESOURCE_CONTEXT) override {
    rt_.log.push_back("Filter " + Wstr(uri));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_NavigationStarting(wv2::ICoreWebView2NavigationStartingEventHandler* h,
                                                   wv2::EventRegistrationToken*) override {
    return Keep("NavigationStarting", h);
  }
  HRESULT STDMETHODCALLTYPE add_NavigationCompleted(wv2::ICoreWebView2NavigationCompletedEventHandler* h,
                                                    wv2::EventRegistrationToken*) override {
    return Keep("NavigationCompleted", h);
  }
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(wv2::ICoreWebView2WebMessageReceivedEventHandler* h,
                                                   wv2::EventRegistrationToken*) override {
    return Keep("WebMessageReceived", h);
  }

  FakeSettings settings;

 private:
  // Takes a reference through Hold and keeps only the pointer; a later add of the same event
  // overwrites the entry.
  HRESULT Keep(const std::string& name, void* handler) {
    rt_.events[name] = Hold(handler).handler;
    return S_OK;
  }
  Runtime& rt_;
};

class FakeController : public Fake<StubController> {
 public:
  FakeController(Runtime& rt, FakeWebView& view) : rt_(rt), view_(view) {}
  // Returns the shared view with a reference, so controller and view write to the same Runtime.
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(wv2::ICoreWebView2** out) override {
    view_.AddRef();
    *out = &view_;
    return S_OK;
  }
  // Logged as "Visible" whatever the value passed.
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL) override {
    rt_.log.push_back("Visible");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Close() override {
    rt_.log.push_back("CloseController");
    return S_OK;
  }
  // Recorded apart from the log, so focus calls never change the sequences Calls() returns.
  HRESULT STDMETHODCALLTYPE MoveFocus(wv2::COREWEBVIEW2_MOVE_FOCUS_REASON reason) override {
    focus.push_back(reason);
    return S_OK;
  }
  std::vector<wv2::COREWEBVIEW2_MOVE_FOCUS_REASON> focus;  // every MoveFocus, in order

 private:
  Runtime& rt_;
  FakeWebView& view_;
};

class FakeEnvironment : public Fake<StubEnvironment> {
 public:
  explicit FakeEnvironment(Runtime& rt) : rt_(rt) {}
  // Nothing is created here: each call logs one "CreateController" and waits until a test delivers
  // its completion.
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND, wv2::ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
    rt_.log.push_back("CreateController");
    rt_.controllers.push_back(Hold(handler));
    return S_OK;
  }

 private:
  Runtime& rt_;
};

class FakeStarting : public Fake<StubNavigationStartingEventArgs> {
 public:
  FakeStarting(Runtime& rt, std::string uri) : rt_(rt), uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    *uri = TaskString(uri_);
    return S_OK;
  }
  // Always FALSE, so every navigation these args describe looks page-started, not user-started.
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user) override {
    *user = FALSE;
    return S_OK;
  }
  // Both values are logged, so a test can see whether the host cancelled and that it called
  // put_Cancel at all.
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override {
    rt_.log.push_back(cancel ? "Cancel" : "NoCancel");
    return S_OK;
  }

 private:
  Runtime& rt_;
  std::string uri_;
};

class FakeCompleted : public Fake<StubNavigationCompletedEventArgs> {
 public:
  FakeCompleted(bool success, int status) : success_(success), status_(status) {}
  HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* ok) override {
    *ok = success_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_WebErrorStatus(wv2::COREWEBVIEW2_WEB_ERROR_STATUS* status) override {
    *status = static_cast<wv2::COREWEBVIEW2_WEB_ERROR_STATUS>(status_);
    return S_OK;
  }

 private:
  bool success_;
  int status_;
};

class FakeFile : public Fake<StubFile> {
 public:
  explicit FakeFile(std::string path) : path_(std::move(path)) {}
  HRESULT STDMETHODCALLTYPE get_Path(LPWSTR* path) override {
    *path = TaskString(path_);
    return S_OK;
  }

 private:
  std::string path_;
};

class FakeObjects : public Fake<StubObjectCollectionView> {
 public:
  // Not owned; the tests' stack objects outlive the collection.
  std::vector<IUnknown*> items;
  HRESULT STDMETHODCALLTYPE get_Count(UINT32* count) override {
    *count = static_cast<UINT32>(items.size());
    return S_OK;
  }
  // at() throws on an index past the end instead of reading beyond the vector.
  HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 i, IUnknown** out) override {
    items.at(i)->AddRef();
    *out = items.at(i);
    return S_OK;
  }
};

// A page message: a string (or, with `text` none, some other JSON value) and
// the objects attached to it.
class FakeMessage : public Fake<StubWebMessageReceivedEventArgs2> {
 public:
  FakeMessage(std::optional<std::string> text, FakeObjects* objects) : text_(std::move(text)), objects_(objects) {}
  // A null text makes the string read fail with E_INVALIDARG, as for a message that is not a
  // string.
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* out) override {
    if (!text_) return E_INVALIDARG;
    *out = TaskString(*text_);
    return S_OK;
  }
  // A null collection is returned with S_OK, so the host must tolerate a message without one.
  HRESULT STDMETHODCALLTYPE get_AdditionalObjects(wv2::ICoreWebView2ObjectCollectionView** out) override {
    if (objects_) objects_->AddRef();
    *out = objects_;
    return S_OK;
  }

 private:
  std::optional<std::string> text_;
  FakeObjects* objects_;
};

// The core's side: records what the host reports.
class RecordingHandler : public platform::BaseWindowHandler {
 public:
  explicit RecordingHandler(Runtime& rt) : rt_(rt) {}
  bool allow = true;
  std::vector<platform::Navigation> asked;
  // Every record asked is kept for inspection; the answer is whatever allow holds at that moment.
  bool WillNavigate(const platform::Navigation& nav) override {
    asked.push_back(nav);
    return allow;
  }
  void NavigationStarted(const std::string& url) override { rt_.log.push_back("Started " + url); }
  void Message(const std::string& text) override { rt_.log.push_back("Message " + text); }
  void LoadFinished() override { rt_.log.push_back("Finished"); }
  // The URL is left out of the log; only code and text are recorded.
  void LoadFailed(const std::string& url, int64_t code, const std::string& text) override {
    rt_.log.push_back("Failed " + std::to_string(code) + " " + text);
  }

 private:
  Runtime& rt_;
};

class FakeWindow : public HostWindow {
 public:
  FakeWindow(Runtime& rt, platform::WindowOptions options) : handler(rt), rt_(rt), options_(std::move(options)) {}
  // No real window exists behind this host.
  HWND Hwnd() override { return nullptr; }
  platform::WindowHandler& Handler() override { return handler; }
  const platform::WindowOptions& Options() override { return options_; }
  bool IsClosed() override { return closed; }
  // Matches the 560 by 370 size PageOptions asks for.
  RECT ClientRect() override { return RECT{0, 0, 560, 370}; }
  void LayoutTitleBar() override {}
  void EnableWebViewChild() override {}
  void SetPageFullScreen(bool) override {}
  // The delay is logged so the back-off is visible; the timer never fires, and tests call
  // OnRetryTimer themselves.
  void StartRetryTimer(UINT ms) override { rt_.log.push_back("Timer " + std::to_string(ms)); }
  std::string TitleBarScript() override { return {}; }
  bool SeeThrough() override { return false; }

  // Tests set this before host.Close to stand for a destroyed window.
  bool closed = false;
  RecordingHandler handler;

 private:
  Runtime& rt_;
  platform::WindowOptions options_;
};

namespace {

platform::WindowOptions PageOptions(std::vector<std::string> scripts) {
  platform::WindowOptions o;
  o.Title = "Pello";
  o.Width = 560;
  o.Height = 370;
  // Each source becomes a UserScript with the remaining fields left at their defaults.
  for (auto& s : scripts) o.UserScripts.push_back(platform::UserScript{s});
  return o;
}

class HostTest : public ::testing::Test {
 protected:
  // The default options carry one user script, which is why "AddScript s1" follows every
  // successful creation. Members are built in declaration order: rt first, since env, view,
  // controller and window keep references to it, and host last, since it takes the window.
  explicit HostTest(platform::WindowOptions options = PageOptions({"runtime()"}))
      : env(rt), view(rt), controller(rt, view), window(rt, std::move(options)) {}

  // The runtime answers the oldest controller request.
  void CompleteCreation(HRESULT hr) {
    ASSERT_FALSE(rt.controllers.empty());
    Held held = rt.controllers.front();
    rt.controllers.pop_front();
    // A failed creation passes no controller, as the runtime does.
    Deliver(held, HresultAsArg(hr), Failed(hr) ? nullptr : static_cast<wv2::ICoreWebView2Controller*>(&controller));
  }
  // Confirms by position in the pending queue; erase keeps the rest in order, so ConfirmScript(0)
  // twice confirms s1 and then s2.
  void ConfirmScript(size_t index) {
    Held held = rt.scripts.at(index);
    rt.scripts.erase(rt.scripts.begin() + static_cast<ptrdiff_t>(index));
    std::wstring id = U16(held.value);
    // The id pointer is valid only during Deliver, since it points into a local string.
    Deliver(held, HresultAsArg(S_OK), const_cast<wchar_t*>(id.c_str()));
  }
  void Ready() {
    // No URL is queued, so readiness adds no Navigate to the log.
    host.Create(&env, std::nullopt);
    CompleteCreation(S_OK);
    ASSERT_TRUE(host.IsReady());
  }
  // The log without the script sources: "AddScript s1".
  std::vector<std::string> Calls() const {
    std::vector<std::string> out;
    for (const std::string& entry : rt.log) {
      // "AddScript " is 10 characters, so the search starts at the id: "AddScript s1 if(...)" is
      // cut at index 12 to "AddScript s1". With no space after the id, find gives npos and the
      // entry is kept whole.
      out.push_back(entry.rfind("AddScript ", 0) == 0 ? entry.substr(0, entry.find(' ', 10)) : entry);
    }
    return out;
  }

  Runtime rt;
  FakeEnvironment env;
  FakeWebView view;
  FakeController controller;
  FakeWindow window;
  WebViewHost host{window};
};

TEST_F(HostTest, KeyboardGoesIntoThePageThroughTheControllerOnlyWhileItLives) {
  // How the window hands the keyboard back after a menu loop.
  host.FocusWebView();
  // FocusWebView before creation and after Close must do nothing; while the controller lives, each
  // call adds one PROGRAMMATIC MoveFocus.
  EXPECT_TRUE(controller.focus.empty());  // no controller yet
  Ready();
  const size_t at_ready = controller.focus.size();  // set-up may focus a foreground window's page
  host.FocusWebView();
  ASSERT_EQ(controller.focus.size(), at_ready + 1);
  EXPECT_EQ(controller.focus.back(), wv2::COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
  host.Close();
  host.FocusWebView();
  EXPECT_EQ(controller.focus.size(), at_ready + 1);
}

TEST_F(HostTest, RetriesTwiceThenReadyAndQueuedLoadRunsAfterTheScripts) {
  // The load is queued before the controller exists.
  host.LoadURL("wisp://localhost/");
  host.Create(&env, std::nullopt);
  CompleteCreation(E_FAIL);
  host.OnRetryTimer();
  CompleteCreation(E_FAIL);
  EXPECT_FALSE(host.IsReady());
  host.OnRetryTimer();
  CompleteCreation(S_OK);
  EXPECT_TRUE(host.IsReady());
  // Two failures give delays of 1000 and 2000 ms, that is RetryDelayMs(1) and (2). The queued load
  // runs only after the script is added and the view is shown, which puts the full AddScript entry
  // at log index 5.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"CreateController", "Timer 1000", "CreateController", "Timer 2000",
                                               "CreateController", "AddScript s1", "Visible",
                                               "Navigate wisp://localhost/"}));
  // Without app schemes the URL is not rewritten; the script is main-frame only.
  EXPECT_NE(rt.log[5].find("if(window===window.top){\nruntime()\n}"), std::string::npos) << rt.log[5];
}

TEST_F(HostTest, FinalCreationFailuresFailWaitingAndLaterOperations) {
  struct Case {
    HRESULT hr;
    int attempts;
  };
  // The invalid-state HRESULT is final at the first failure, with no timer; E_FAIL is final at the
  // third, the failure limit, after two timers.
  for (const Case& c : {Case{static_cast<HRESULT>(0x8007139F), 1}, Case{E_FAIL, 3}}) {
    // Each case builds its own runtime, environment, window and host, apart from the fixture's.
    Runtime local;
    FakeEnvironment e(local);
    FakeWindow w(local, PageOptions({}));
    WebViewHost h(w);
    std::vector<std::string> answers;
    auto record = [&](std::string, std::optional<Error> err) { answers.push_back(err ? err->Text() : "ok"); };
    // A call made before creation waits, then fails with the creation error once failure is final.
    h.CallAsyncFunction("return 1", record);
    h.Create(&e, std::nullopt);
    for (int i = 0; i < c.attempts; ++i) {
      ASSERT_EQ(local.controllers.size(), 1u);
      Held held = local.controllers.front();
      local.controllers.pop_front();
      Deliver(held, HresultAsArg(c.hr), nullptr);
      // Called after the final failure as well, to show it starts no further attempt.
      h.OnRetryTimer();
    }
    // A call after the final failure fails at once with the same error.
    h.CallAsyncFunction("return 2", record);
    const std::string want = HresultError("creating the WebView2 controller", c.hr).Text();
    EXPECT_EQ(answers, (std::vector<std::string>{want, want})) << c.attempts;
    EXPECT_TRUE(local.controllers.empty()) << "no attempt after the final failure";
    EXPECT_EQ(std::count_if(local.log.begin(), local.log.end(), [](auto& e) { return e.rfind("Timer", 0) == 0; }),
              c.attempts - 1);
  }
}

TEST_F(HostTest, LateConfirmedScriptsOfAReplacedSetAreRemoved) {
  Ready();
  // The new set is added at once, even though s1 is still unconfirmed.
  host.SetUserScripts({platform::UserScript{"second()", false, true}});  // before s1 was confirmed
  ConfirmScript(0);  // s1, of the replaced set
  ConfirmScript(0);  // s2
  host.SetUserScripts({platform::UserScript{"third()", false, true}});
  // The late s1 is removed when its confirmation arrives, since its set was already replaced; s2
  // is removed only when the third set replaces it.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"CreateController", "AddScript s1", "Visible", "AddScript s2",
                                               "RemoveScript s1", "RemoveScript s2", "AddScript s3"}));
}

TEST_F(HostTest, NavigationDecisionsAndResults) {
  Ready();
  Invokable* starting = rt.events.at("NavigationStarting");
  Invokable* completed = rt.events.at("NavigationCompleted");

  host.LoadURL("https://example.org/");
  FakeStarting app(rt, "https://example.org/");
  // The application's own load is reported as Started and, with no NoCancel in the log, is not
  // cancelled.
  starting->Invoke(&view, &app);
  ASSERT_EQ(window.handler.asked.size(), 1u);
  EXPECT_TRUE(window.handler.asked[0].Unasked);  // the application's own load
  EXPECT_TRUE(window.handler.asked[0].IsMainFrame);
  EXPECT_TRUE(host.IsLoading());

  window.handler.allow = false;
  FakeStarting link(rt, "https://elsewhere.example/");
  // Refused by the core, so the host sets Cancel on the args.
  starting->Invoke(&view, &link);
  ASSERT_EQ(window.handler.asked.size(), 2u);
  EXPECT_FALSE(window.handler.asked[1].Unasked);  // the page's own: the core decides

  // Status 14 is the canceled status, which yields no report; 7 yields Failed with its text;
  // success yields Finished.
  FakeCompleted cancelled(false, 14), failed(false, 7), ok(true, 0);
  completed->Invoke(&view, &cancelled);
  completed->Invoke(&view, &failed);
  completed->Invoke(&view, &ok);
  EXPECT_FALSE(host.IsLoading());
  std::vector<std::string> calls = Calls();
  // Skips the three entries of set-up: CreateController, AddScript s1 and Visible.
  std::vector<std::string> tail(calls.begin() + 3, calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"Navigate https://example.org/", "Started https://example.org/", "Cancel",
                                            "Failed 7 navigation failed (COREWEBVIEW2_WEB_ERROR_STATUS 7)",
                                            "Finished"}));
}

TEST_F(HostTest, PageMessagesAndTheirFilesAreHandedOutOnce) {
  Ready();
  Invokable* received = rt.events.at("WebMessageReceived");
  FakeFile a("C:\\Games\\a.txt"), b("C:\\Games\\\xE4\xBD\xA0.txt");
  FakeObjects files, none;
  files.items = {&a, &b};
  FakeMessage with_files("", &files), plain("{\"t\":\"call\"}", &none), not_text(std::nullopt, nullptr);
  // Empty text is still a message: it logs "Message " and its two files become the dropped list.
  received->Invoke(&view, &with_files);
  received->Invoke(&view, &plain);  // no files: the dropped list stays
  // A message that is not a string is not passed to the core.
  received->Invoke(&view, &not_text);
  std::vector<std::string> calls = Calls();
  EXPECT_EQ(std::vector<std::string>(calls.begin() + 3, calls.end()),
            (std::vector<std::string>{"Message ", "Message {\"t\":\"call\"}"}));
  // Reading the dropped list hands it out and clears it, so the second read is empty.
  EXPECT_EQ(host.DroppedFiles(), (std::vector<std::string>{"C:\\Games\\a.txt", "C:\\Games\\\xE4\xBD\xA0.txt"}));
  EXPECT_TRUE(host.DroppedFiles().empty());
}

TEST_F(HostTest, AsyncFunctionAnswersAndWindowClose) {
  Ready();
  std::vector<std::string> answers;
  auto record = [&](std::string v, std::optional<Error> err) { answers.push_back(err ? err->Text() : "value " + v); };
  host.CallAsyncFunction("return JSON.stringify(1)", record);
  host.CallAsyncFunction("return 2", record);
  ASSERT_EQ(rt.protocol.size(), 2u);
  std::wstring answer = U16(R"({"result":{"type":"string","value":"1"}})");
  Held first = rt.protocol.front();
  rt.protocol.pop_front();
  // The protocol's string result "1" is handed to the callback as the value.
  Deliver(first, HresultAsArg(S_OK), const_cast<wchar_t*>(answer.c_str()));
  window.closed = true;
  // Closing answers the outstanding second call with the destroyed-window error.
  host.Close();  // the second call is still out
  Held second = rt.protocol.front();
  rt.protocol.pop_front();
  Deliver(second, HresultAsArg(S_OK), const_cast<wchar_t*>(answer.c_str()));  // too late: answered already
  // After Close a load reaches the runtime no more, so CloseController stays the last log entry.
  host.LoadURL("wisp://localhost/");
  EXPECT_EQ(answers, (std::vector<std::string>{"value 1", "wisp: window has been destroyed"}));
  EXPECT_EQ(rt.log.back(), "CloseController");
  // Back to the fixture's own single reference.
  EXPECT_EQ(controller.refs, 1u) << "the host gave its reference back";
}

TEST_F(HostTest, WindowClosedWhileCreatingClosesTheNewController) {
  std::vector<std::string> answers;
  host.CallAsyncFunction("return 1", [&](std::string, std::optional<Error> err) { answers.push_back(err->Text()); });
  host.Create(&env, std::nullopt);
  window.closed = true;
  // Close comes while the creation completion is still pending.
  host.Close();
  // The controller that arrives late is closed at once and the host never becomes ready.
  CompleteCreation(S_OK);
  EXPECT_FALSE(host.IsReady());
  EXPECT_EQ(Calls(), (std::vector<std::string>{"CreateController", "CloseController"}));
  EXPECT_EQ(answers, (std::vector<std::string>{"wisp: window has been destroyed"}));
}

class SchemeHostTest : public HostTest {
 protected:
  SchemeHostTest() : HostTest(WithSchemes()) {}
  static platform::WindowOptions WithSchemes() {
    platform::WindowOptions o = PageOptions({"runtime()"});
    o.Schemes = {"wisp"};
    return o;
  }
};

TEST_F(SchemeHostTest, AppSchemeWindowsFilterTheirHostsAndLoadInWebForm) {
  host.LoadURL("wisp://localhost/index.html");
  Ready();
  host.Reload(true);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"CreateController", "AddScript s1", "AddScript s2",
                                               "Filter http://wisp.localhost/*", "Filter http://*.wisp.localhost/*",
                                               "Visible", "Navigate http://wisp.localhost/index.html",
                                               "Protocol Page.reload"}));
  EXPECT_NE(rt.log[2].find("(() => {"), std::string::npos) << "the window-open script comes last";
  rt.source = "http://wisp.localhost/index.html";
  EXPECT_EQ(host.URL(), "wisp://localhost/index.html");
}

}  // namespace
}  // namespace wisp::windows::testing
