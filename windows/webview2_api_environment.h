/*
 * Declares the environment interfaces from the base through Environment10, each deriving from the
 * one before, so its method table extends its predecessor's. Reaching a later one still takes a
 * QueryInterface for its kIid, and that query fails on a runtime that lacks it. The file also
 * declares the options interface this backend implements itself, the windowed and composition
 * controllers with their successors, the controller options, and the process-info list. Control
 * runs from an environment that creates a controller asynchronously through a completed handler,
 * and that controller then yields the web view through get_CoreWebView2.
 */
#pragma once
// The environment, the options object this backend implements itself, the
// controllers (windowed and composition) and the process list.
//
// Include windows/webview2_api.h, not this file.

namespace wisp::wv2 {

// CreateWebResourceResponse is on the base interface: answering app-scheme
// requests needs no successor.
inline constexpr GUID IID_ICoreWebView2Environment = {
    0xb96d755e, 0x0319, 0x4e92, {0xa2, 0x96, 0x23, 0x43, 0x6f, 0x46, 0xa1, 0xfc}};
// The environment-creation completed handler delivers this base interface, and every later
// environment interface is reached from it by QueryInterface.
struct ICoreWebView2Environment : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2Environment;
  // This call returns at once. The controller arrives later through the handler's Invoke together
  // with an HRESULT, so nothing that needs the controller can run before that callback.
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parentWindow, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) = 0;
  // Unlike controller creation, the response is built synchronously and returned through the out
  // pointer. headers is one string, not a list.
  virtual HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int statusCode, LPCWSTR reasonPhrase,
                                                              LPCWSTR headers,
                                                              ICoreWebView2WebResourceResponse** response) = 0;
  // versionInfo is a callee-allocated string that the caller frees.
  virtual HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* versionInfo) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(
      ICoreWebView2NewBrowserVersionAvailableEventHandler* eventHandler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventRegistrationToken token) = 0;
};

inline constexpr GUID IID_ICoreWebView2Environment2 = {
    0x41f3632b, 0x5ef4, 0x404f, {0xad, 0x82, 0x2d, 0x60, 0x6c, 0x5a, 0x9a, 0x21}};
// Each numbered successor adds only its own methods after all of its base's. A pointer to a later
// environment therefore works wherever an earlier one is expected, without a cast or a second
// query.
struct ICoreWebView2Environment2 : ICoreWebView2Environment {
  static constexpr const GUID& kIid = IID_ICoreWebView2Environment2;
  virtual HRESULT STDMETHODCALLTYPE CreateWebResourceRequest(LPCWSTR uri, LPCWSTR Method, IStream* postData,
                                                             LPCWSTR Headers,
                                                             ICoreWebView2WebResourceRequest** value) = 0;
};

inline constexpr GUID IID_ICoreWebView2Environment3 = {
    0x80a22ae3, 0xbe7c, 0x4ce2, {0xaf, 0xe1, 0x5a, 0x50, 0x05, 0x6c, 0xde, 0xeb}};
struct ICoreWebView2Environment3 : ICoreWebView2Environment2 {
  static constexpr const GUID& kIid = IID_ICoreWebView2Environment3;
  // Composition controllers need Environment3, so a host that wants one must first query the
  // environment for it. The result comes back through a different completed-handler type from the
  // windowed one.
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2CompositionController(
      HWND ParentWindow, ICoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler* handler) = 0;
  // The pointer info made here is the object that SendPointerInput on the composition controller
  // takes.
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2PointerInfo(ICoreWebView2PointerInfo** value) = 0;
};

inline constexpr GUID IID_ICoreWebView2Environment4 = {
    0x20944379, 0x6dcf, 0x41d6, {0xa0, 0xa0, 0xab, 0xc0, 0xfc, 0x50, 0xde, 0x0d}};
struct ICoreWebView2Environment4 : ICoreWebView2Environment3 {
  static constexpr const GUID& kIid = IID_ICoreWebView2Environment4;
  virtual HRESULT STDMETHODCALLTYPE GetAutomationProviderForWindow(HWND hwnd, IUnknown** value) = 0;
};

inline constexpr GUID IID_ICoreWebView2Environment5 = {
    0x319e423d, 0xe0d7, 0x4b8d, {0x92, 0x54, 0xae, 0x94, 0x75, 0xde, 0x9b, 0x17}};
struct ICoreWebView2Environment5 : ICoreWebView2Environment4 {
  static constexpr const GUID& kIid = IID_ICoreWebView2Environment5;
  virtual HRESULT STDMETHODCALLTYPE add_BrowserProcessExited(
      ICoreWebView2BrowserProcessExitedEventHandler* eventHandler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_BrowserProcessExited(EventRegistrationToken token) = 0;
};

inline constexpr GUID IID_ICoreWebView2Environment6 = {
    0xe59ee362, 0xacbd, 0x4857, {0x9a, 0x8e, 0xd3, 0x64, 0x4d, 0x94, 0x59, 0xa9}};
struct ICoreWebView2Environment6 : ICoreWebView2Environment5 {
  static constexpr const GUID& kIid = IID_ICoreWebView2Environment6;
  virtual HRESULT STDMETHODCALLTYPE CreatePrintSettings(ICoreWebView2PrintSettings** value) = 0;
};

inline constexpr GUID IID_ICoreWebView2Environment7 = {
    0x43c22296, 0x3bbd, 0x43a4, {0x9c, 0x00, 0x5c, 0x0d, 0xf6, 0xdd, 0x29, 0xa2}};
struct ICoreWebView2Environment7 : ICoreWebView2Environment6 {
  static constexpr const GUID& kIid = IID_ICoreWebView2Environment7;
  virtual HRESULT STDMETHODCALLTYPE get_UserDataFolder(LPWSTR* value) = 0;
};

inline constexpr GUID IID_ICoreWebView2Environment8 = {
    0xd6eb91dd, 0xc3d2, 0x45e5, {0xbd, 0x29, 0x6d, 0xc2, 0xbc, 0x4d, 0xe9, 0xcf}};
struct ICoreWebView2Environment8 : ICoreWebView2Environment7 {
  static constexpr const GUID& kIid = IID_ICoreWebView2Environment8;
  virtual HRESULT STDMETHODCALLTYPE add_ProcessInfosChanged(ICoreWebView2ProcessInfosChangedEventHandler* eventHandler,
                                                            EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ProcessInfosChanged(EventRegistrationToken token) = 0;
  // ProcessInfosChanged signals when to call GetProcessInfos again. The returned collection is
  // read with get_Count and GetValueAtIndex.
  virtual HRESULT STDMETHODCALLTYPE GetProcessInfos(ICoreWebView2ProcessInfoCollection** value) = 0;
};

inline constexpr GUID IID_ICoreWebView2Environment9 = {
    0xf06f41bf, 0x4b5a, 0x49d8, {0xb9, 0xf6, 0xfa, 0x16, 0xcd, 0x29, 0xf2, 0x74}};
struct ICoreWebView2Environment9 : ICoreWebView2Environment8 {
  static constexpr const GUID& kIid = IID_ICoreWebView2Environment9;
  // An item built here has the same type as the engine's own items, so it can be placed into a
  // context-menu item collection with InsertValueAtIndex.
  virtual HRESULT STDMETHODCALLTYPE CreateContextMenuItem(LPCWSTR Label, IStream* iconStream,
                                                          COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND Kind,
                                                          ICoreWebView2ContextMenuItem** value) = 0;
};

// Profiles (named, optionally in-private data stores) arrived with
// Environment10 (runtime 1.0.1185): a window that names a data store needs it.
inline constexpr GUID IID_ICoreWebView2Environment10 = {
    0xee0eb9df, 0x6f12, 0x46ce, {0xb5, 0x3f, 0x3f, 0x47, 0xb9, 0xc9, 0x28, 0xe0}};
struct ICoreWebView2Environment10 : ICoreWebView2Environment9 {
  static constexpr const GUID& kIid = IID_ICoreWebView2Environment10;
  // Options come from this same interface and are filled through put_ProfileName and
  // put_IsInPrivateModeEnabled before being passed to one of the two WithOptions creators below.
  // The creators on earlier interfaces take no options, so they cannot name a profile.
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2ControllerOptions(ICoreWebView2ControllerOptions** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  CreateCoreWebView2ControllerWithOptions(HWND ParentWindow, ICoreWebView2ControllerOptions* options,
                                          ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2CompositionControllerWithOptions(
      HWND ParentWindow, ICoreWebView2ControllerOptions* options,
      ICoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler* handler) = 0;
};

// Implemented by this backend's own options object, not called on the
// runtime's: its method table is IUnknown's three entries plus these eight, in
// this order. The runtime queries the later options interfaces (2, 3, ...)
// itself and does without them when the object answers E_NOINTERFACE.
inline constexpr GUID IID_ICoreWebView2EnvironmentOptions = {
    0x2fde08a8, 0x1e9a, 0x4766, {0x8c, 0x05, 0x95, 0xa9, 0xce, 0xb9, 0xd1, 0xc5}};
struct ICoreWebView2EnvironmentOptions : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2EnvironmentOptions;
  // The runtime calls these getters on this backend's object, so each returned string must be
  // allocated with CoTaskMemAlloc, because the receiver frees it. Strings passed to the put_
  // methods stay owned by the caller, so keeping one means copying it.
  virtual HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) = 0;
};

inline constexpr GUID IID_ICoreWebView2Controller = {
    0x4d00c0d1, 0x9434, 0x4eb6, {0x80, 0x78, 0x86, 0x97, 0xa5, 0x60, 0x33, 0x4f}};
// The windowed controller places the web view's child window inside the parent HWND. Visibility,
// bounds, zoom, focus and reparenting all go through it, and Bounds travels by value as a RECT in
// the parent's client coordinates.
struct ICoreWebView2Controller : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2Controller;
  virtual HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* isVisible) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL isVisible) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* zoomFactor) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ZoomFactor(double zoomFactor) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(ICoreWebView2ZoomFactorChangedEventHandler* eventHandler,
                                                          EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventRegistrationToken token) = 0;
  // This sets bounds and zoom in one call, so the page is not laid out once with new bounds and
  // old zoom and then again.
  virtual HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT bounds, double zoomFactor) = 0;
  virtual HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(ICoreWebView2MoveFocusRequestedEventHandler* eventHandler,
                                                           EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_GotFocus(ICoreWebView2FocusChangedEventHandler* eventHandler,
                                                 EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_GotFocus(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_LostFocus(ICoreWebView2FocusChangedEventHandler* eventHandler,
                                                  EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_LostFocus(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(
      ICoreWebView2AcceleratorKeyPressedEventHandler* eventHandler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parentWindow) = 0;
  // Moving the web view to another parent HWND goes through put_ParentWindow.
  // NotifyParentWindowPositionChanged is for when the parent moves without the controller's bounds
  // changing.
  virtual HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND parentWindow) = 0;
  virtual HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() = 0;
  // After Close, the controller and its web view are unusable, and calls on them return error
  // HRESULTs instead of acting.
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;
  // This is the only path shown from a controller to the web view it hosts.
  virtual HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** coreWebView2) = 0;
};

inline constexpr GUID IID_ICoreWebView2Controller2 = {
    0xc979903e, 0xd4ca, 0x4228, {0x92, 0xeb, 0x47, 0xee, 0x3f, 0xa9, 0x6e, 0xab}};
// Controller2 must be obtained by QueryInterface from a controller. The default background color
// is what shows where the page has not painted.
struct ICoreWebView2Controller2 : ICoreWebView2Controller {
  static constexpr const GUID& kIid = IID_ICoreWebView2Controller2;
  virtual HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR value) = 0;
};

inline constexpr GUID IID_ICoreWebView2ControllerOptions = {
    0x12aae616, 0x8ccb, 0x44ec, {0xbc, 0xb3, 0xeb, 0x18, 0x31, 0x88, 0x16, 0x35}};
// Both settings have to be put before the options object is passed to a WithOptions creator,
// because the creators read it only at creation.
struct ICoreWebView2ControllerOptions : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2ControllerOptions;
  virtual HRESULT STDMETHODCALLTYPE get_ProfileName(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ProfileName(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsInPrivateModeEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsInPrivateModeEnabled(BOOL value) = 0;
};

// Web views embedded in a native surface have no child window: the surface
// places their visuals itself and forwards input to them.
inline constexpr GUID IID_ICoreWebView2CompositionController = {
    0x3df9b733, 0xb9ae, 0x4a15, {0x86, 0xb4, 0xeb, 0x9e, 0xe9, 0x82, 0x64, 0x69}};
struct ICoreWebView2CompositionController : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2CompositionController;
  // The target travels as a plain IUnknown, so this header needs no composition-library types.
  virtual HRESULT STDMETHODCALLTYPE get_RootVisualTarget(IUnknown** target) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_RootVisualTarget(IUnknown* target) = 0;
  // mouseData matters only for event kinds such as the wheel and the extra buttons, and point is
  // in the web view's own coordinates.
  virtual HRESULT STDMETHODCALLTYPE SendMouseInput(COREWEBVIEW2_MOUSE_EVENT_KIND eventKind,
                                                   COREWEBVIEW2_MOUSE_EVENT_VIRTUAL_KEYS virtualKeys, UINT32 mouseData,
                                                   POINT point) = 0;
  virtual HRESULT STDMETHODCALLTYPE SendPointerInput(COREWEBVIEW2_POINTER_EVENT_KIND eventKind,
                                                     ICoreWebView2PointerInfo* pointerInfo) = 0;
  // With no child window to set the cursor, the host reads get_Cursor or get_SystemCursorId after
  // CursorChanged fires and applies the cursor itself.
  virtual HRESULT STDMETHODCALLTYPE get_Cursor(HCURSOR* cursor) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SystemCursorId(UINT32* systemCursorId) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_CursorChanged(ICoreWebView2CursorChangedEventHandler* eventHandler,
                                                      EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_CursorChanged(EventRegistrationToken token) = 0;
};

inline constexpr GUID IID_ICoreWebView2CompositionController2 = {
    0x0b6a3d24, 0x49cb, 0x4806, {0xba, 0x20, 0xb5, 0xe0, 0x73, 0x4a, 0x7b, 0x26}};
struct ICoreWebView2CompositionController2 : ICoreWebView2CompositionController {
  static constexpr const GUID& kIid = IID_ICoreWebView2CompositionController2;
  virtual HRESULT STDMETHODCALLTYPE get_AutomationProvider(IUnknown** value) = 0;
};

inline constexpr GUID IID_ICoreWebView2CompositionController3 = {
    0x9570570e, 0x4d76, 0x4361, {0x9e, 0xe1, 0xf0, 0x4d, 0x0d, 0xbd, 0xfb, 0x1e}};
struct ICoreWebView2CompositionController3 : ICoreWebView2CompositionController2 {
  static constexpr const GUID& kIid = IID_ICoreWebView2CompositionController3;
  // These methods forward OLE drag-and-drop from the host's own drop target, and effect is an
  // in/out DROPEFFECT. Only DragEnter and Drop receive the data object, so calls must run
  // DragEnter, any number of DragOver, then DragLeave or Drop.
  virtual HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* dataObject, DWORD keyState, POINT point, DWORD* effect) = 0;
  virtual HRESULT STDMETHODCALLTYPE DragLeave() = 0;
  virtual HRESULT STDMETHODCALLTYPE DragOver(DWORD keyState, POINT point, DWORD* effect) = 0;
  virtual HRESULT STDMETHODCALLTYPE Drop(IDataObject* dataObject, DWORD keyState, POINT point, DWORD* effect) = 0;
};

inline constexpr GUID IID_ICoreWebView2ProcessInfo = {
    0x84fa7612, 0x3f3d, 0x4fbf, {0x88, 0x9d, 0xfa, 0xd0, 0x00, 0x49, 0x2d, 0x72}};
struct ICoreWebView2ProcessInfo : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2ProcessInfo;
  // The process ID comes back as INT32, not as the DWORD that Win32 process calls take, so passing
  // it on needs a cast.
  virtual HRESULT STDMETHODCALLTYPE get_ProcessId(INT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Kind(COREWEBVIEW2_PROCESS_KIND* kind) = 0;
};

inline constexpr GUID IID_ICoreWebView2ProcessInfoCollection = {
    0x402b99cd, 0xa0cc, 0x4fa5, {0xb7, 0xa5, 0x51, 0xd8, 0x6a, 0x1d, 0x23, 0x39}};
// Valid indices run from 0 to Count minus 1.
struct ICoreWebView2ProcessInfoCollection : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2ProcessInfoCollection;
  virtual HRESULT STDMETHODCALLTYPE get_Count(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 index, ICoreWebView2ProcessInfo** value) = 0;
};

}  // namespace wisp::wv2
