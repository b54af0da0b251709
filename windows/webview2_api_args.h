/*
 * Declares the event-argument interfaces the runtime passes to handlers, each as an IID constant
 * plus an abstract struct whose kIid refers back to it. Getters fill out-parameters, while put_
 * setters write the handler's answer back into the event, such as Cancel, Handled, State or
 * Action. GetDeferral hands out an ICoreWebView2Deferral so that answer can be given after the
 * handler returns, ending with Complete. Numbered successors derive from their predecessor, so
 * their methods sit after every inherited slot and are reached by QueryInterface for the
 * successor's kIid.
 */
#pragma once
// Event arguments and the objects they hand out: navigation, messages, files,
// page requests (new windows, permissions, downloads, sign-in, certificates),
// keys, and the DevTools Protocol event receiver.
//
// Include windows/webview2_api.h, not this file.

namespace wisp::wv2 {

inline constexpr GUID IID_ICoreWebView2Deferral = {
    0xc10e7f7b, 0xb585, 0x46f0, {0xa6, 0x23, 0x8b, 0xef, 0xbf, 0x3e, 0x4e, 0xe0}};
// Ends a deferral taken from an event's GetDeferral. The runtime holds the event's outcome open
// until Complete is called, so answers set before that call still count.
struct ICoreWebView2Deferral : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2Deferral;
  virtual HRESULT STDMETHODCALLTYPE Complete() = 0;
};

inline constexpr GUID IID_ICoreWebView2NavigationStartingEventArgs = {
    0x5b495469, 0xe119, 0x438a, {0x9b, 0x18, 0x76, 0x04, 0xf2, 0x5f, 0x2e, 0x49}};
struct ICoreWebView2NavigationStartingEventArgs : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2NavigationStartingEventArgs;
  // Slots count from zero after IUnknown's three methods, so get_Uri is slot 3 and
  // get_NavigationId is slot 9. Moving or dropping any entry here would send every later call to a
  // different method.
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* isUserInitiated) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* isRedirected) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_RequestHeaders(ICoreWebView2HttpRequestHeaders** requestHeaders) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) = 0;
  // Setting TRUE stops this navigation before it starts.
  virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* navigationId) = 0;
};

inline constexpr GUID IID_ICoreWebView2NavigationStartingEventArgs2 = {
    0x9086be93, 0x91aa, 0x472d, {0xa7, 0xe0, 0x57, 0x9f, 0x2b, 0xa0, 0x06, 0xad}};
// Its two methods follow the base's last slot, 9, taking slots 10 and 11.
struct ICoreWebView2NavigationStartingEventArgs2 : ICoreWebView2NavigationStartingEventArgs {
  static constexpr const GUID& kIid = IID_ICoreWebView2NavigationStartingEventArgs2;
  virtual HRESULT STDMETHODCALLTYPE get_AdditionalAllowedFrameAncestors(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AdditionalAllowedFrameAncestors(LPCWSTR value) = 0;
};

// NavigationKind tells reloads and history moves from new documents; older
// runtimes lack this interface.
inline constexpr GUID IID_ICoreWebView2NavigationStartingEventArgs3 = {
    0xddffe494, 0x4942, 0x4bd2, {0xab, 0x73, 0x35, 0xb8, 0xff, 0x40, 0xe1, 0x9f}};
struct ICoreWebView2NavigationStartingEventArgs3 : ICoreWebView2NavigationStartingEventArgs2 {
  static constexpr const GUID& kIid = IID_ICoreWebView2NavigationStartingEventArgs3;
  // This method takes slot 12, after the second version's two. When QueryInterface for this kIid
  // fails, no kind is known, which is the case the rules test models with an empty optional.
  virtual HRESULT STDMETHODCALLTYPE get_NavigationKind(COREWEBVIEW2_NAVIGATION_KIND* value) = 0;
};

inline constexpr GUID IID_ICoreWebView2NavigationCompletedEventArgs = {
    0x30d68b7d, 0x20d9, 0x4752, {0xa9, 0xca, 0xec, 0x84, 0x48, 0xfb, 0xb5, 0xc1}};
// When get_IsSuccess gives FALSE, get_WebErrorStatus supplies the status that a load-failure
// report is built from.
struct ICoreWebView2NavigationCompletedEventArgs : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2NavigationCompletedEventArgs;
  virtual HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* isSuccess) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* webErrorStatus) = 0;
  // Matches the NavigationId given when this navigation started, so a completion can be tied to
  // its start.
  virtual HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* navigationId) = 0;
};

inline constexpr GUID IID_ICoreWebView2ContentLoadingEventArgs = {
    0x0c8a1275, 0x9b6b, 0x4901, {0x87, 0xad, 0x70, 0xdf, 0x25, 0xba, 0xfa, 0x6e}};
struct ICoreWebView2ContentLoadingEventArgs : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2ContentLoadingEventArgs;
  // TRUE when the content loading is the runtime's own error page rather than the requested
  // document.
  virtual HRESULT STDMETHODCALLTYPE get_IsErrorPage(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* value) = 0;
};

inline constexpr GUID IID_ICoreWebView2WebMessageReceivedEventArgs = {
    0x0f99a40c, 0xe962, 0x4207, {0x9e, 0x92, 0xe3, 0xd5, 0x42, 0xef, 0xf8, 0x49}};
struct ICoreWebView2WebMessageReceivedEventArgs : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2WebMessageReceivedEventArgs;
  // get_Source gives the URL of the sending document. TryGetWebMessageAsString fails when the
  // posted message was not a string, while get_WebMessageAsJson gives the message as JSON text
  // whatever its type.
  virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* value) = 0;
};

// Files dropped onto the page arrive as ICoreWebView2File objects among a
// message's additional objects.
inline constexpr GUID IID_ICoreWebView2WebMessageReceivedEventArgs2 = {
    0x06fc7ab7, 0xc90c, 0x4297, {0x93, 0x89, 0x33, 0xca, 0x01, 0xcf, 0x6d, 0x5e}};
struct ICoreWebView2WebMessageReceivedEventArgs2 : ICoreWebView2WebMessageReceivedEventArgs {
  static constexpr const GUID& kIid = IID_ICoreWebView2WebMessageReceivedEventArgs2;
  // This method takes slot 6, after the base's three methods at slots 3 to 5. The collection it
  // returns carries a reference the caller releases.
  virtual HRESULT STDMETHODCALLTYPE get_AdditionalObjects(ICoreWebView2ObjectCollectionView** value) = 0;
};

inline constexpr GUID IID_ICoreWebView2ObjectCollectionView = {
    0x0f36fd87, 0x4f69, 0x4415, {0x98, 0xda, 0x88, 0x8f, 0x89, 0xfb, 0x9a, 0x33}};
// Valid indexes run from 0 to Count - 1. Each item comes back as a bare IUnknown, so a dropped
// file is reached by QueryInterface for ICoreWebView2File::kIid, and an item that does not answer
// that query is not a file.
struct ICoreWebView2ObjectCollectionView : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2ObjectCollectionView;
  virtual HRESULT STDMETHODCALLTYPE get_Count(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 index, IUnknown** value) = 0;
};

inline constexpr GUID IID_ICoreWebView2File = {
    0xf2c19559, 0x6bc1, 0x4583, {0xa7, 0x57, 0x90, 0x02, 0x1b, 0xe9, 0xaf, 0xec}};
struct ICoreWebView2File : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2File;
  // Gives the dropped file's full path as a CoTaskMemAlloc string, which the caller frees with
  // CoTaskMemFree.
  virtual HRESULT STDMETHODCALLTYPE get_Path(LPWSTR* value) = 0;
};

inline constexpr GUID IID_ICoreWebView2ProcessFailedEventArgs = {
    0x8155a9a4, 0x1474, 0x4a86, {0x8c, 0xae, 0x15, 0x1b, 0x0f, 0xa6, 0xb8, 0xca}};
struct ICoreWebView2ProcessFailedEventArgs : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2ProcessFailedEventArgs;
  // The kind arrives as a COREWEBVIEW2_PROCESS_FAILED_KIND taken by value, which is why
  // webview2_api.h includes the enumerations header before this one.
  virtual HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* value) = 0;
};

inline constexpr GUID IID_ICoreWebView2AcceleratorKeyPressedEventArgs = {
    0x9f760f8a, 0xfb79, 0x42be, {0x99, 0x90, 0x7b, 0x56, 0x90, 0x0f, 0xa9, 0xc7}};
struct ICoreWebView2AcceleratorKeyPressedEventArgs : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2AcceleratorKeyPressedEventArgs;
  virtual HRESULT STDMETHODCALLTYPE get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* keyEventKind) = 0;
  // Gives the Windows virtual-key code of the key, the same kind of code the key rules are tested
  // with.
  virtual HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* virtualKey) = 0;
  // Gives the raw lParam of the key message. get_PhysicalKeyStatus gives the same bits split into
  // fields.
  virtual HRESULT STDMETHODCALLTYPE get_KeyEventLParam(INT* lParam) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PhysicalKeyStatus(COREWEBVIEW2_PHYSICAL_KEY_STATUS* physicalKeyStatus) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) = 0;
  // Setting TRUE stops the runtime from acting on the key itself.
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;
};

inline constexpr GUID IID_ICoreWebView2NewWindowRequestedEventArgs = {
    0x34acb11c, 0xfc37, 0x4418, {0x91, 0x32, 0xf9, 0xc2, 0x1d, 0x1e, 0xaf, 0xb9}};
// Here put_Handled precedes get_Handled, and put_NewWindow precedes get_NewWindow, unlike the
// getter-first order elsewhere. The published order decides the slots, so these methods must stay
// where they are.
struct ICoreWebView2NewWindowRequestedEventArgs : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2NewWindowRequestedEventArgs;
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* newWindow) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** newWindow) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* isUserInitiated) = 0;
  // A deferral lets the handler supply the new window or the Handled answer after returning,
  // finishing with Complete.
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_WindowFeatures(ICoreWebView2WindowFeatures** value) = 0;
};

inline constexpr GUID IID_ICoreWebView2WindowFeatures = {
    0x5eaf559f, 0xb46e, 0x4397, {0x88, 0x60, 0xe4, 0x22, 0xf2, 0x87, 0xff, 0x1e}};
// Left and Top mean something only when HasPosition is TRUE, and Height and Width only when
// HasSize is TRUE. Height comes before Width in slot order.
struct ICoreWebView2WindowFeatures : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2WindowFeatures;
  virtual HRESULT STDMETHODCALLTYPE get_HasPosition(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_HasSize(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Left(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Top(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Height(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Width(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ShouldDisplayMenuBar(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ShouldDisplayStatus(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ShouldDisplayToolbar(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ShouldDisplayScrollBars(BOOL* value) = 0;
};

inline constexpr GUID IID_ICoreWebView2PermissionRequestedEventArgs = {
    0x973ae2ef, 0xff18, 0x4894, {0x8f, 0xb2, 0x3c, 0x75, 0x8f, 0x04, 0x68, 0x10}};
// put_State records the answer to the permission request. With a deferral, it can still be set
// after the handler returns.
struct ICoreWebView2PermissionRequestedEventArgs : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2PermissionRequestedEventArgs;
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* permissionKind) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* isUserInitiated) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_PERMISSION_STATE* state) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_State(COREWEBVIEW2_PERMISSION_STATE state) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
};

inline constexpr GUID IID_ICoreWebView2DownloadStartingEventArgs = {
    0xe99bbe21, 0x43e9, 0x4544, {0xa7, 0x32, 0x28, 0x27, 0x64, 0xea, 0xfa, 0x60}};
// put_Cancel drops the download, put_ResultFilePath chooses where it is saved, and put_Handled
// decides whether the runtime's own download UI appears. The object from get_DownloadOperation
// follows the download's progress.
struct ICoreWebView2DownloadStartingEventArgs : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2DownloadStartingEventArgs;
  virtual HRESULT STDMETHODCALLTYPE get_DownloadOperation(ICoreWebView2DownloadOperation** downloadOperation) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* resultFilePath) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ResultFilePath(LPCWSTR resultFilePath) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
};

inline constexpr GUID IID_ICoreWebView2DownloadOperation = {
    0x3d6b6cf2, 0xafe1, 0x44c7, {0xa9, 0x95, 0xc6, 0x51, 0x17, 0x71, 0x43, 0x36}};
// Each add_ fills a token that only the matching remove_ accepts, so the caller must keep every
// token it gets from the three pairs. Byte counts are INT64, and get_EstimatedEndTime is a string,
// not a number.
struct ICoreWebView2DownloadOperation : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2DownloadOperation;
  virtual HRESULT STDMETHODCALLTYPE add_BytesReceivedChanged(
      ICoreWebView2BytesReceivedChangedEventHandler* eventHandler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_BytesReceivedChanged(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_EstimatedEndTimeChanged(
      ICoreWebView2EstimatedEndTimeChangedEventHandler* eventHandler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_EstimatedEndTimeChanged(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_StateChanged(ICoreWebView2StateChangedEventHandler* eventHandler,
                                                     EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_StateChanged(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ContentDisposition(LPWSTR* contentDisposition) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_MimeType(LPWSTR* mimeType) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_TotalBytesToReceive(INT64* totalBytesToReceive) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_BytesReceived(INT64* bytesReceived) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_EstimatedEndTime(LPWSTR* estimatedEndTime) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* resultFilePath) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_DOWNLOAD_STATE* downloadState) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_InterruptReason(COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON* interruptReason) = 0;
  // Cancel, Pause and Resume act on the running download. get_CanResume tells whether Resume can
  // succeed after an interruption.
  virtual HRESULT STDMETHODCALLTYPE Cancel() = 0;
  virtual HRESULT STDMETHODCALLTYPE Pause() = 0;
  virtual HRESULT STDMETHODCALLTYPE Resume() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CanResume(BOOL* canResume) = 0;
};

inline constexpr GUID IID_ICoreWebView2BasicAuthenticationRequestedEventArgs = {
    0xef05516f, 0xd897, 0x4f9e, {0xb6, 0x72, 0xd8, 0xe2, 0x30, 0x7a, 0x3f, 0xb0}};
// Credentials go into the object from get_Response, through its put_UserName and put_Password.
// put_Cancel refuses the challenge instead, and a deferral lets the answer come later.
struct ICoreWebView2BasicAuthenticationRequestedEventArgs : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2BasicAuthenticationRequestedEventArgs;
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Challenge(LPWSTR* challenge) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2BasicAuthenticationResponse** response) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
};

inline constexpr GUID IID_ICoreWebView2BasicAuthenticationResponse = {
    0x07023f7d, 0x2d77, 0x4d67, {0x90, 0x40, 0x6e, 0x7d, 0x42, 0x8c, 0x6a, 0x40}};
struct ICoreWebView2BasicAuthenticationResponse : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2BasicAuthenticationResponse;
  virtual HRESULT STDMETHODCALLTYPE get_UserName(LPWSTR* userName) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_UserName(LPCWSTR userName) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Password(LPWSTR* password) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Password(LPCWSTR password) = 0;
};

inline constexpr GUID IID_ICoreWebView2ServerCertificateErrorDetectedEventArgs = {
    0x012193ed, 0x7c13, 0x48ff, {0x96, 0x9d, 0xa8, 0x4c, 0x1f, 0x43, 0x2a, 0x14}};
// put_Action decides whether the load goes on despite the certificate error. get_ServerCertificate
// gives the certificate to judge, with a reference the caller releases.
struct ICoreWebView2ServerCertificateErrorDetectedEventArgs : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2ServerCertificateErrorDetectedEventArgs;
  virtual HRESULT STDMETHODCALLTYPE get_ErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_RequestUri(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ServerCertificate(ICoreWebView2Certificate** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Action(COREWEBVIEW2_SERVER_CERTIFICATE_ERROR_ACTION* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Action(COREWEBVIEW2_SERVER_CERTIFICATE_ERROR_ACTION value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
};

inline constexpr GUID IID_ICoreWebView2Certificate = {
    0xc5fb2fce, 0x1cac, 0x4aee, {0x9c, 0x79, 0x5e, 0xd0, 0x36, 0x2e, 0xaa, 0xe0}};
struct ICoreWebView2Certificate : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2Certificate;
  virtual HRESULT STDMETHODCALLTYPE get_Subject(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Issuer(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ValidFrom(double* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ValidTo(double* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DerEncodedSerialNumber(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DisplayName(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE ToPemEncoding(LPWSTR* pemEncodedData) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PemEncodedIssuerCertificateChain(ICoreWebView2StringCollection** value) = 0;
};

inline constexpr GUID IID_ICoreWebView2ClientCertificateRequestedEventArgs = {
    0xbc59db28, 0xbcc3, 0x11eb, {0x85, 0x29, 0x02, 0x42, 0xac, 0x13, 0x00, 0x03}};
// put_SelectedCertificate together with put_Handled answers the request, while put_Cancel refuses
// it. The candidate lists come back as collections holding references.
struct ICoreWebView2ClientCertificateRequestedEventArgs : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2ClientCertificateRequestedEventArgs;
  virtual HRESULT STDMETHODCALLTYPE get_Host(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Port(int* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsProxy(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AllowedCertificateAuthorities(ICoreWebView2StringCollection** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  get_MutuallyTrustedCertificates(ICoreWebView2ClientCertificateCollection** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SelectedCertificate(ICoreWebView2ClientCertificate** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_SelectedCertificate(ICoreWebView2ClientCertificate* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
};

inline constexpr GUID IID_ICoreWebView2ClientCertificate = {
    0xe7188076, 0xbcc3, 0x11eb, {0x85, 0x29, 0x02, 0x42, 0xac, 0x13, 0x00, 0x03}};
// Not derived from ICoreWebView2Certificate, so it repeats that interface's eight methods in the
// same order, and get_Kind takes slot 11 (3 + 8).
struct ICoreWebView2ClientCertificate : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2ClientCertificate;
  virtual HRESULT STDMETHODCALLTYPE get_Subject(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Issuer(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ValidFrom(double* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ValidTo(double* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DerEncodedSerialNumber(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DisplayName(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE ToPemEncoding(LPWSTR* pemEncodedData) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PemEncodedIssuerCertificateChain(ICoreWebView2StringCollection** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Kind(COREWEBVIEW2_CLIENT_CERTIFICATE_KIND* value) = 0;
};

inline constexpr GUID IID_ICoreWebView2ClientCertificateCollection = {
    0xef5674d2, 0xbcc3, 0x11eb, {0x85, 0x29, 0x02, 0x42, 0xac, 0x13, 0x00, 0x03}};
// Valid indexes run from 0 to Count - 1. Each certificate returned carries a reference the caller
// releases.
struct ICoreWebView2ClientCertificateCollection : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2ClientCertificateCollection;
  virtual HRESULT STDMETHODCALLTYPE get_Count(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 index, ICoreWebView2ClientCertificate** value) = 0;
};

inline constexpr GUID IID_ICoreWebView2StringCollection = {
    0xf41f3f8a, 0xbcc3, 0x11eb, {0x85, 0x29, 0x02, 0x42, 0xac, 0x13, 0x00, 0x03}};
// Each string from GetValueAtIndex is a CoTaskMemAlloc allocation the caller frees with
// CoTaskMemFree.
struct ICoreWebView2StringCollection : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2StringCollection;
  virtual HRESULT STDMETHODCALLTYPE get_Count(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 index, LPWSTR* value) = 0;
};

inline constexpr GUID IID_ICoreWebView2DevToolsProtocolEventReceiver = {
    0xb32ca51a, 0x8371, 0x45e9, {0x93, 0x17, 0xaf, 0x02, 0x1d, 0x08, 0x03, 0x67}};
// add_ returns a token that remove_ takes to stop delivery. Each delivered event's data is read
// from its args through get_ParameterObjectAsJson.
struct ICoreWebView2DevToolsProtocolEventReceiver : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2DevToolsProtocolEventReceiver;
  virtual HRESULT STDMETHODCALLTYPE add_DevToolsProtocolEventReceived(
      ICoreWebView2DevToolsProtocolEventReceivedEventHandler* eventHandler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_DevToolsProtocolEventReceived(EventRegistrationToken token) = 0;
};

inline constexpr GUID IID_ICoreWebView2DevToolsProtocolEventReceivedEventArgs = {
    0x653c2959, 0xbb3a, 0x4377, {0x86, 0x32, 0xb5, 0x8a, 0xda, 0x4e, 0x66, 0xc4}};
struct ICoreWebView2DevToolsProtocolEventReceivedEventArgs : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2DevToolsProtocolEventReceivedEventArgs;
  // Gives the event's parameter object as JSON text, a CoTaskMemAlloc string the caller frees.
  virtual HRESULT STDMETHODCALLTYPE get_ParameterObjectAsJson(LPWSTR* value) = 0;
};

}  // namespace wisp::wv2
