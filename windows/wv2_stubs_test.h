/*
 * Gives each faked WebView2 interface a base class whose declared methods fail with E_NOTIMPL and
 * write none of their out parameters. A fake derives from one stub and adds the three IUnknown
 * methods, which it needs before it can be created. It then overrides only the calls its test
 * drives, and any other call reports failure rather than inventing values. The stubs keep no
 * state: setters drop their argument and add_ methods drop their handler. Nothing set can be read
 * back, and no event fires unless a fake overrides both halves.
 */
#pragma once
// Stand-ins for the WebView2 interfaces the host's tests fake: every method of
// our declarations (windows/webview2_api*.h) answering E_NOTIMPL, so that a
// fake overrides only what a test looks at. IUnknown is left to the fake.
// Written out from the declarations; a method added there makes these
// abstract, and the test stops compiling until it is added here too.

#include "windows/webview2_api.h"

namespace wisp::windows::testing {

// Stands in for the environment that creates controllers and responses.
// CreateCoreWebView2Controller returns without calling `handler`, so code waiting for the
// controller-created callback never sees it. A fake that wants a controller must invoke the
// handler itself, for example with an object derived from StubController.
struct StubEnvironment : wv2::ICoreWebView2Environment {
  using Interface = wv2::ICoreWebView2Environment;
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(HWND parentWindow, wv2::ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
    return E_NOTIMPL;
  }
  // No response object is made and `*response` is not written. A caller that ignores the HRESULT
  // keeps whatever pointer it held before the call.
  HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int statusCode, LPCWSTR reasonPhrase, LPCWSTR headers, wv2::ICoreWebView2WebResourceResponse** response) override {
    return E_NOTIMPL;
  }
  // `*versionInfo` is left unset and no string is allocated, so the caller has nothing to free.
  HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* versionInfo) override {
    return E_NOTIMPL;
  }
  // The handler is neither stored nor called and `*token` is not written. Passing that token to
  // remove_NewBrowserVersionAvailable fails as well.
  HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(wv2::ICoreWebView2NewBrowserVersionAvailableEventHandler* eventHandler, wv2::EventRegistrationToken* token) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(wv2::EventRegistrationToken token) override {
    return E_NOTIMPL;
  }
};

// Stands in for the controller that hosts a web view inside a parent window. Its setters keep
// nothing and its getters report nothing. A test that checks what the host set, such as bounds or
// visibility, must override the setter and record the value itself.
struct StubController : wv2::ICoreWebView2Controller {
  using Interface = wv2::ICoreWebView2Controller;
  HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* isVisible) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL isVisible) override {
    return E_NOTIMPL;
  }
  // `*bounds` stays as the caller set it. put_Bounds and SetBoundsAndZoomFactor record nothing for
  // a test to compare.
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* zoomFactor) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_ZoomFactor(double zoomFactor) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(wv2::ICoreWebView2ZoomFactorChangedEventHandler* eventHandler, wv2::EventRegistrationToken* token) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(wv2::EventRegistrationToken token) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT bounds, double zoomFactor) override {
    return E_NOTIMPL;
  }
  // Fails without moving focus. Because the GotFocus and LostFocus handlers are dropped, no focus
  // event follows either.
  HRESULT STDMETHODCALLTYPE MoveFocus(wv2::COREWEBVIEW2_MOVE_FOCUS_REASON reason) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(wv2::ICoreWebView2MoveFocusRequestedEventHandler* eventHandler, wv2::EventRegistrationToken* token) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(wv2::EventRegistrationToken token) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_GotFocus(wv2::ICoreWebView2FocusChangedEventHandler* eventHandler, wv2::EventRegistrationToken* token) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_GotFocus(wv2::EventRegistrationToken token) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_LostFocus(wv2::ICoreWebView2FocusChangedEventHandler* eventHandler, wv2::EventRegistrationToken* token) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_LostFocus(wv2::EventRegistrationToken token) override {
    return E_NOTIMPL;
  }
  // Key presses can reach the code under test only through a fake that keeps this handler and
  // calls it.
  HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(wv2::ICoreWebView2AcceleratorKeyPressedEventHandler* eventHandler, wv2::EventRegistrationToken* token) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(wv2::EventRegistrationToken token) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parentWindow) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND parentWindow) override {
    return E_NOTIMPL;
  }
  // Fails with no side effect each time it is called. A test that counts these notifications must
  // override it.
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Close() override {
    return E_NOTIMPL;
  }
  // The controller never hands out a web view, and `*coreWebView2` is left as the caller set it. A
  // fake that needs one must override this and return an object, for example derived from
  // StubWebView. By COM custom, the caller owns the reference it receives.
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(wv2::ICoreWebView2** coreWebView2) override {
    return E_NOTIMPL;
  }
};

// Stands in for the web view itself, the largest interface here. Navigation, scripting, messaging,
// history, events and resource filtering all fail, so a fake implements only the slice its test
// uses.
struct StubWebView : wv2::ICoreWebView2 {
  using Interface = wv2::ICoreWebView2;
  HRESULT STDMETHODCALLTYPE get_Settings(wv2::ICoreWebView2Settings** settings) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override {
    return E_NOTIMPL;
  }
  // Fails without raising any navigation event. A test expecting NavigationStarting or
  // NavigationCompleted afterwards needs a fake that both keeps those handlers and calls them.
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR htmlContent) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_NavigationStarting(wv2::ICoreWebView2NavigationStartingEventHandler* eventHandler, wv2::EventRegistrationToken* token) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_NavigationStarting(wv2::EventRegistrationToken token) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_ContentLoading(wv2::ICoreWebView2ContentLoadingEventHandler* eventHandler, wv2::EventRegistrationToken* token) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_ContentLoading(wv2::EventRegistrationToken token) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_SourceChanged(wv2::ICoreWebView2SourceChangedEventHandler* eventHandler, wv2::EventRegistrationToken* token) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_SourceChanged(wv2::EventRegistrationToken token) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_HistoryChanged(wv2::ICoreWebView2HistoryChangedEventHandler* eventHandler, wv2::EventRegistrationToken* token) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_HistoryChanged(wv2::EventRegistrationToken token) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_NavigationCompleted(wv2::ICoreWebView2NavigationCompletedEventHandler* eventHandler, wv2::EventRegistrationToken* token) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(wv2::EventRegistrationToken token) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(wv2::ICoreWebView2NavigationStartingEventHandler* eventHandler, wv2::EventRegistrationToken* token) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(wv2::EventRegistrationToken token) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_FrameNavigationCompleted(wv2::ICoreWebView2NavigationCompletedEventHandler* eventHandler, wv2::EventRegistrationToken* token) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_FrameNavigationCompleted(wv2::EventRegistrationToken token) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_ScriptDialogOpening(wv2::ICoreWebView2ScriptDialogOpeningEventHandler* eventHandler, wv2::EventRegistrationToken* token) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(wv2::EventRegistrationToken token) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_PermissionRequested(wv2::ICoreWebView2PermissionRequestedEventHandler* eventHandler, wv2::EventRegistrationToken* token) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_PermissionRequested(wv2::EventRegistrationToken token) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_ProcessFailed(wv2::ICoreWebView2ProcessFailedEventHandler* eventHandler, wv2::EventRegistrationToken* token) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_ProcessFailed(wv2::EventRegistrationToken token) override {
    return E_NOTIMPL;
  }
  // `handler` is never called, so no script id is delivered and
  // RemoveScriptToExecuteOnDocumentCreated has nothing real to remove.
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(LPCWSTR javaScript, wv2::ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) override {
    return E_NOTIMPL;
  }
  // The completion handler is never invoked, so code that continues only in that callback stalls.
  // CapturePreview and CallDevToolsProtocolMethod behave the same way.
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR javaScript, wv2::ICoreWebView2ExecuteScriptCompletedHandler* handler) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CapturePreview(wv2::COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT imageFormat, IStream* imageStream, wv2::ICoreWebView2CapturePreviewCompletedHandler* handler) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Reload() override {
    return E_NOTIMPL;
  }
  // Posted messages are dropped. A fake that checks what the host posts must override these two
  // methods and copy the string before returning, since the pointer belongs to the caller.
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR webMessageAsJson) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR webMessageAsString) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(wv2::ICoreWebView2WebMessageReceivedEventHandler* handler, wv2::EventRegistrationToken* token) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(wv2::EventRegistrationToken token) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(LPCWSTR methodName, LPCWSTR parametersAsJson, wv2::ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* handler) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* value) override {
    return E_NOTIMPL;
  }
  // The history getters leave their BOOLs unwritten, and GoBack, GoForward, Reload and Stop all
  // fail, so there is no history state to drive.
  HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL* canGoBack) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL* canGoForward) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GoBack() override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GoForward() override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetDevToolsProtocolEventReceiver(LPCWSTR eventName, wv2::ICoreWebView2DevToolsProtocolEventReceiver** receiver) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Stop() override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_NewWindowRequested(wv2::ICoreWebView2NewWindowRequestedEventHandler* eventHandler, wv2::EventRegistrationToken* token) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(wv2::EventRegistrationToken token) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(wv2::ICoreWebView2DocumentTitleChangedEventHandler* eventHandler, wv2::EventRegistrationToken* token) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(wv2::EventRegistrationToken token) override {
    return E_NOTIMPL;
  }
  // No title string is allocated, and the DocumentTitleChanged handler is dropped too. Testing
  // title handling needs a fake that answers this getter and raises that event.
  HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* title) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE AddHostObjectToScript(LPCWSTR name, VARIANT* object) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR name) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_ContainsFullScreenElementChanged(wv2::ICoreWebView2ContainsFullScreenElementChangedEventHandler* eventHandler, wv2::EventRegistrationToken* token) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_ContainsFullScreenElementChanged(wv2::EventRegistrationToken token) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL* containsFullScreenElement) override {
    return E_NOTIMPL;
  }
  // No filter is recorded and no request event is raised. A fake that checks which URIs the host
  // filters must override AddWebResourceRequestedFilter and keep its own list.
  HRESULT STDMETHODCALLTYPE add_WebResourceRequested(wv2::ICoreWebView2WebResourceRequestedEventHandler* eventHandler, wv2::EventRegistrationToken* token) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(wv2::EventRegistrationToken token) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, wv2::COREWEBVIEW2_WEB_RESOURCE_CONTEXT resourceContext) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilter(LPCWSTR uri, wv2::COREWEBVIEW2_WEB_RESOURCE_CONTEXT resourceContext) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_WindowCloseRequested(wv2::ICoreWebView2WindowCloseRequestedEventHandler* eventHandler, wv2::EventRegistrationToken* token) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_WindowCloseRequested(wv2::EventRegistrationToken token) override {
    return E_NOTIMPL;
  }
};

// Stands in for the per-view settings. Every put_ discards its BOOL and every get_ leaves its out
// BOOL untouched, so a host that checks each HRESULT sees every setting fail. A recording fake
// needs both halves of a pair to round-trip a value.
struct StubSettings : wv2::ICoreWebView2Settings {
  using Interface = wv2::ICoreWebView2Settings;
  HRESULT STDMETHODCALLTYPE get_IsScriptEnabled(BOOL* isScriptEnabled) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL isScriptEnabled) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_IsWebMessageEnabled(BOOL* isWebMessageEnabled) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL isWebMessageEnabled) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_AreDefaultScriptDialogsEnabled(BOOL* areDefaultScriptDialogsEnabled) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL areDefaultScriptDialogsEnabled) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_IsStatusBarEnabled(BOOL* isStatusBarEnabled) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL isStatusBarEnabled) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_AreDevToolsEnabled(BOOL* areDevToolsEnabled) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL areDevToolsEnabled) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_AreDefaultContextMenusEnabled(BOOL* enabled) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL enabled) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_AreHostObjectsAllowed(BOOL* allowed) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL allowed) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_IsZoomControlEnabled(BOOL* enabled) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL enabled) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_IsBuiltInErrorPageEnabled(BOOL* enabled) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL enabled) override {
    return E_NOTIMPL;
  }
};

// Stands in for the arguments a NavigationStarting handler receives. put_Cancel keeps nothing and
// get_Cancel reports nothing, so a test checking whether the host cancelled must override
// put_Cancel.
struct StubNavigationStartingEventArgs : wv2::ICoreWebView2NavigationStartingEventArgs {
  using Interface = wv2::ICoreWebView2NavigationStartingEventArgs;
  // No URI string is allocated and `*uri` stays as the handler set it. A fake returning a URI must
  // allocate it the way the caller frees it.
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* isUserInitiated) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* isRedirected) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_RequestHeaders(wv2::ICoreWebView2HttpRequestHeaders** requestHeaders) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* navigationId) override {
    return E_NOTIMPL;
  }
};

// get_IsSuccess and get_WebErrorStatus fail without writing, so a handler that ignores the HRESULT
// reads its own initial values.
struct StubNavigationCompletedEventArgs : wv2::ICoreWebView2NavigationCompletedEventArgs {
  using Interface = wv2::ICoreWebView2NavigationCompletedEventArgs;
  HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* isSuccess) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_WebErrorStatus(wv2::COREWEBVIEW2_WEB_ERROR_STATUS* webErrorStatus) override {
    return E_NOTIMPL;
  }
  // Both event-args stubs fail get_NavigationId. Matching a completed navigation to its start by
  // id needs a fake that overrides both.
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* navigationId) override {
    return E_NOTIMPL;
  }
};

// Stands in for a received web message. It covers the message's source, its JSON and string forms,
// and the objects sent with it, and each one fails without writing `*value`.
struct StubWebMessageReceivedEventArgs2 : wv2::ICoreWebView2WebMessageReceivedEventArgs2 {
  using Interface = wv2::ICoreWebView2WebMessageReceivedEventArgs2;
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* value) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* value) override {
    return E_NOTIMPL;
  }
  // Fails the same way for any message, so the stub does not tell a non-string message from a
  // missing one.
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* value) override {
    return E_NOTIMPL;
  }
  // No collection is handed out. A fake that sends objects with a message can return one derived
  // from StubObjectCollectionView.
  HRESULT STDMETHODCALLTYPE get_AdditionalObjects(wv2::ICoreWebView2ObjectCollectionView** value) override {
    return E_NOTIMPL;
  }
};

// Neither the count nor any element is reported. `index` is not checked, so any index, in range or
// not, gets the same E_NOTIMPL.
struct StubObjectCollectionView : wv2::ICoreWebView2ObjectCollectionView {
  using Interface = wv2::ICoreWebView2ObjectCollectionView;
  HRESULT STDMETHODCALLTYPE get_Count(UINT32* value) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 index, IUnknown** value) override {
    return E_NOTIMPL;
  }
};

// Stands in for a file object with its single path getter. `*value` stays unwritten, so reading a
// file's path yields failure rather than a path.
struct StubFile : wv2::ICoreWebView2File {
  using Interface = wv2::ICoreWebView2File;
  HRESULT STDMETHODCALLTYPE get_Path(LPWSTR* value) override {
    return E_NOTIMPL;
  }
};

}  // namespace wisp::windows::testing
