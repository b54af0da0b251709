/*
 * Declares the callback interfaces the runtime invokes. In event handlers, Invoke gets the object
 * that raised the event and an args object. In completed handlers, it gets an HRESULT and then the
 * result of an asynchronous call. An event handler is registered with an add_ method that returns
 * an EventRegistrationToken and unregistered with the matching remove_ and that token. Since one
 * generic callback stands in for all of them, its function must cast each void* to the exact type
 * declared here. Casting to the wrong interface calls unrelated method-table slots.
 */
#pragma once
// Completion and event handler interfaces. Each one is IUnknown plus one
// Invoke of at most two arguments; this backend implements all of them with
// the one generic callback object (windows/com_handler.h), whose function
// receives both arguments as void*. An HRESULT or BOOL argument arrives in a
// 64-bit register whose upper half the caller leaves undefined, so only its
// low 32 bits count (static_cast<HRESULT>(reinterpret_cast<intptr_t>(a)));
// CapturePreviewCompleted's Invoke has no second argument at all.
//
// Include windows/webview2_api.h, not this file.

namespace wisp::wv2 {

inline constexpr GUID IID_ICoreWebView2NavigationStartingEventHandler = {
    0x9adbe429, 0xf36d, 0x432b, {0x9d, 0xdc, 0xf8, 0x88, 0x1f, 0xbd, 0x76, 0xe3}};
struct ICoreWebView2NavigationStartingEventHandler : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2NavigationStartingEventHandler;
  // The sender is the web view, and args describes the navigation about to start.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2NavigationStartingEventArgs* args) = 0;
};

inline constexpr GUID IID_ICoreWebView2ContentLoadingEventHandler = {
    0x364471e7, 0xf2be, 0x4910, {0xbd, 0xba, 0xd7, 0x20, 0x77, 0xd5, 0x1c, 0x4b}};
struct ICoreWebView2ContentLoadingEventHandler : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2ContentLoadingEventHandler;
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2ContentLoadingEventArgs* args) = 0;
};

inline constexpr GUID IID_ICoreWebView2NavigationCompletedEventHandler = {
    0xd33a35bf, 0x1c49, 0x4f98, {0x93, 0xab, 0x00, 0x6e, 0x05, 0x33, 0xfe, 0x1c}};
struct ICoreWebView2NavigationCompletedEventHandler : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2NavigationCompletedEventHandler;
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2NavigationCompletedEventArgs* args) = 0;
};

inline constexpr GUID IID_ICoreWebView2DocumentTitleChangedEventHandler = {
    0xf5f2b923, 0x953e, 0x4042, {0x9f, 0x95, 0xf3, 0xa1, 0x18, 0xe1, 0xaf, 0xd4}};
struct ICoreWebView2DocumentTitleChangedEventHandler : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2DocumentTitleChangedEventHandler;
  // The args pointer is only IUnknown and carries no event data, so the handler reads anything it
  // needs, such as the new title, from the sender.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, IUnknown* args) = 0;
};

inline constexpr GUID IID_ICoreWebView2WebMessageReceivedEventHandler = {
    0x57213f19, 0x00e6, 0x49fa, {0x8e, 0x07, 0x89, 0x8e, 0xa0, 0x1e, 0xcb, 0xd2}};
struct ICoreWebView2WebMessageReceivedEventHandler : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2WebMessageReceivedEventHandler;
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2WebMessageReceivedEventArgs* args) = 0;
};

inline constexpr GUID IID_ICoreWebView2NewWindowRequestedEventHandler = {
    0xd4c185fe, 0xc81c, 0x4989, {0x97, 0xaf, 0x2d, 0x3f, 0xa7, 0xab, 0x56, 0x51}};
struct ICoreWebView2NewWindowRequestedEventHandler : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2NewWindowRequestedEventHandler;
  // The sender is the web view whose page asked for the new window.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2NewWindowRequestedEventArgs* args) = 0;
};

inline constexpr GUID IID_ICoreWebView2PermissionRequestedEventHandler = {
    0x15e1c6a3, 0xc72a, 0x4df3, {0x91, 0xd7, 0xd0, 0x97, 0xfb, 0xec, 0x6b, 0xfd}};
struct ICoreWebView2PermissionRequestedEventHandler : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2PermissionRequestedEventHandler;
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2PermissionRequestedEventArgs* args) = 0;
};

inline constexpr GUID IID_ICoreWebView2DownloadStartingEventHandler = {
    0xefedc989, 0xc396, 0x41ca, {0x83, 0xf7, 0x07, 0xf8, 0x45, 0xa5, 0x57, 0x24}};
struct ICoreWebView2DownloadStartingEventHandler : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2DownloadStartingEventHandler;
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2DownloadStartingEventArgs* args) = 0;
};

inline constexpr GUID IID_ICoreWebView2WindowCloseRequestedEventHandler = {
    0x5c19e9e0, 0x092f, 0x486b, {0xaf, 0xfa, 0xca, 0x82, 0x31, 0x91, 0x30, 0x39}};
struct ICoreWebView2WindowCloseRequestedEventHandler : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2WindowCloseRequestedEventHandler;
  // This event has no args data either, so the handler acts on the sender alone.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, IUnknown* args) = 0;
};

inline constexpr GUID IID_ICoreWebView2ContainsFullScreenElementChangedEventHandler = {
    0xe45d98b1, 0xafef, 0x45be, {0x8b, 0xaf, 0x6c, 0x77, 0x28, 0x86, 0x7f, 0x73}};
struct ICoreWebView2ContainsFullScreenElementChangedEventHandler : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2ContainsFullScreenElementChangedEventHandler;
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, IUnknown* args) = 0;
};

inline constexpr GUID IID_ICoreWebView2ProcessFailedEventHandler = {
    0x79e0aea4, 0x990b, 0x42d9, {0xaa, 0x1d, 0x0f, 0xcc, 0x2e, 0x5b, 0xc7, 0xf1}};
struct ICoreWebView2ProcessFailedEventHandler : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2ProcessFailedEventHandler;
  // The sender is the web view whose engine process failed, and the args describe the failure.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2ProcessFailedEventArgs* args) = 0;
};

inline constexpr GUID IID_ICoreWebView2WebResourceRequestedEventHandler = {
    0xab00b74c, 0x15f1, 0x4646, {0x80, 0xe8, 0xe7, 0x63, 0x41, 0xd2, 0x5d, 0x71}};
struct ICoreWebView2WebResourceRequestedEventHandler : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2WebResourceRequestedEventHandler;
  // This is where app-scheme requests arrive. Answers to them are built with the environment's
  // CreateWebResourceResponse.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2WebResourceRequestedEventArgs* args) = 0;
};

inline constexpr GUID IID_ICoreWebView2AcceleratorKeyPressedEventHandler = {
    0xb29c7e28, 0xfa79, 0x41a8, {0x8e, 0x44, 0x65, 0x81, 0x1c, 0x76, 0xdc, 0xb2}};
struct ICoreWebView2AcceleratorKeyPressedEventHandler : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2AcceleratorKeyPressedEventHandler;
  // The sender here is the controller, not the web view. A callback that cast its first void* to
  // ICoreWebView2 would call the wrong methods.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2Controller* sender,
                                           ICoreWebView2AcceleratorKeyPressedEventArgs* args) = 0;
};

inline constexpr GUID IID_ICoreWebView2ZoomFactorChangedEventHandler = {
    0xb52d71d6, 0xc4df, 0x4543, {0xa9, 0x0c, 0x64, 0xa3, 0xe6, 0x0f, 0x38, 0xcb}};
struct ICoreWebView2ZoomFactorChangedEventHandler : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2ZoomFactorChangedEventHandler;
  // Like the accelerator-key handler, this one receives the controller as sender. The new zoom is
  // read back through get_ZoomFactor.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2Controller* sender, IUnknown* args) = 0;
};

inline constexpr GUID IID_ICoreWebView2IsDocumentPlayingAudioChangedEventHandler = {
    0x5def109a, 0x2f4b, 0x49fa, {0xb7, 0xf6, 0x11, 0xc3, 0x9e, 0x51, 0x33, 0x28}};
struct ICoreWebView2IsDocumentPlayingAudioChangedEventHandler : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2IsDocumentPlayingAudioChangedEventHandler;
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, IUnknown* args) = 0;
};

inline constexpr GUID IID_ICoreWebView2IsMutedChangedEventHandler = {
    0x57d90347, 0xcd0e, 0x4952, {0xa4, 0xa2, 0x74, 0x83, 0xa2, 0x75, 0x6f, 0x08}};
struct ICoreWebView2IsMutedChangedEventHandler : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2IsMutedChangedEventHandler;
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, IUnknown* args) = 0;
};

inline constexpr GUID IID_ICoreWebView2BasicAuthenticationRequestedEventHandler = {
    0x58b4d6c2, 0x18d4, 0x497e, {0xb3, 0x9b, 0x9a, 0x96, 0x53, 0x3f, 0xa2, 0x78}};
struct ICoreWebView2BasicAuthenticationRequestedEventHandler : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2BasicAuthenticationRequestedEventHandler;
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2BasicAuthenticationRequestedEventArgs* args) = 0;
};

inline constexpr GUID IID_ICoreWebView2ClientCertificateRequestedEventHandler = {
    0xd7175ba2, 0xbcc3, 0x11eb, {0x85, 0x29, 0x02, 0x42, 0xac, 0x13, 0x00, 0x03}};
struct ICoreWebView2ClientCertificateRequestedEventHandler : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2ClientCertificateRequestedEventHandler;
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2ClientCertificateRequestedEventArgs* args) = 0;
};

inline constexpr GUID IID_ICoreWebView2ServerCertificateErrorDetectedEventHandler = {
    0x969b3a26, 0xd85e, 0x4795, {0x81, 0x99, 0xfe, 0xf5, 0x73, 0x44, 0xda, 0x22}};
struct ICoreWebView2ServerCertificateErrorDetectedEventHandler : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2ServerCertificateErrorDetectedEventHandler;
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2ServerCertificateErrorDetectedEventArgs* args) = 0;
};

inline constexpr GUID IID_ICoreWebView2ContextMenuRequestedEventHandler = {
    0x04d3fe1d, 0xab87, 0x42fb, {0xa8, 0x98, 0xda, 0x24, 0x1d, 0x35, 0xb6, 0x3c}};
struct ICoreWebView2ContextMenuRequestedEventHandler : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2ContextMenuRequestedEventHandler;
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2ContextMenuRequestedEventArgs* args) = 0;
};

inline constexpr GUID IID_ICoreWebView2StateChangedEventHandler = {
    0x81336594, 0x7ede, 0x4ba9, {0xbf, 0x71, 0xac, 0xf0, 0xa9, 0x5b, 0x58, 0xdd}};
struct ICoreWebView2StateChangedEventHandler : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2StateChangedEventHandler;
  // The sender is a download operation, not a web view, so the first void* must be cast to
  // ICoreWebView2DownloadOperation.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2DownloadOperation* sender, IUnknown* args) = 0;
};

inline constexpr GUID IID_ICoreWebView2DevToolsProtocolEventReceivedEventHandler = {
    0xe2fda4be, 0x5456, 0x406c, {0xa2, 0x61, 0x3d, 0x45, 0x21, 0x38, 0x36, 0x2c}};
struct ICoreWebView2DevToolsProtocolEventReceivedEventHandler : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2DevToolsProtocolEventReceivedEventHandler;
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2DevToolsProtocolEventReceivedEventArgs* args) = 0;
};

inline constexpr GUID IID_ICoreWebView2CursorChangedEventHandler = {
    0x9da43ccc, 0x26e1, 0x4dad, {0xb5, 0x6c, 0xd8, 0x96, 0x1c, 0x94, 0xc5, 0x71}};
struct ICoreWebView2CursorChangedEventHandler : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2CursorChangedEventHandler;
  // The sender is the composition controller, whose get_Cursor or get_SystemCursorId gives the new
  // cursor.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2CompositionController* sender, IUnknown* args) = 0;
};

inline constexpr GUID IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler = {
    0x4e8a3389, 0xc9d8, 0x4bd2, {0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d}};
struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler;
  // Completed handlers take the HRESULT first, so the callback's first void* is the status and its
  // second is the result. The result should be used only when SUCCEEDED(errorCode).
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, ICoreWebView2Environment* result) = 0;
};

inline constexpr GUID IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler = {
    0x6c4819f3, 0xc9b7, 0x4260, {0x81, 0x27, 0xc9, 0xf5, 0xbd, 0xe7, 0xf6, 0x8c}};
struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler;
  // This is the windowed controller that CreateCoreWebView2Controller and its WithOptions form
  // deliver.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, ICoreWebView2Controller* result) = 0;
};

inline constexpr GUID IID_ICoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler = {
    0x02fab84b, 0x1428, 0x4fb7, {0xad, 0x45, 0x1b, 0x2e, 0x64, 0x73, 0x61, 0x84}};
struct ICoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler;
  // This handler has a separate type from the windowed one because the result is a composition
  // controller.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, ICoreWebView2CompositionController* result) = 0;
};

inline constexpr GUID IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler = {
    0xb99369f3, 0x9b11, 0x47b5, {0xbc, 0x6f, 0x8e, 0x78, 0x95, 0xfc, 0xea, 0x17}};
struct ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler;
  // The result string is an LPCWSTR owned by the runtime, so the handler must copy it before
  // returning if it needs the string later.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, LPCWSTR result) = 0;
};

inline constexpr GUID IID_ICoreWebView2ExecuteScriptCompletedHandler = {
    0x49511172, 0xcc67, 0x4bca, {0x99, 0x23, 0x13, 0x71, 0x12, 0xf4, 0xc4, 0xcc}};
struct ICoreWebView2ExecuteScriptCompletedHandler : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2ExecuteScriptCompletedHandler;
  // The result is the script's return value as a JSON string, and it is only borrowed for the
  // length of the call.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, LPCWSTR result) = 0;
};

inline constexpr GUID IID_ICoreWebView2CallDevToolsProtocolMethodCompletedHandler = {
    0x5c4889f0, 0x5ef6, 0x4c5a, {0x95, 0x2c, 0xd8, 0xf1, 0xb9, 0x2d, 0x05, 0x74}};
struct ICoreWebView2CallDevToolsProtocolMethodCompletedHandler : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2CallDevToolsProtocolMethodCompletedHandler;
  // The result is the protocol method's JSON reply, which is also only borrowed for the length of
  // the call.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, LPCWSTR result) = 0;
};

inline constexpr GUID IID_ICoreWebView2CapturePreviewCompletedHandler = {
    0x697e05e9, 0x3d8f, 0x45fa, {0x96, 0xf4, 0x8f, 0xfe, 0x1e, 0xde, 0xda, 0xf5}};
struct ICoreWebView2CapturePreviewCompletedHandler : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2CapturePreviewCompletedHandler;
  // A callback bound to this handler must ignore its second void*, because no value is passed
  // there.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode) = 0;
};

}  // namespace wisp::wv2
