#pragma once
// The WebView2 COM interfaces this backend calls, declared by the project
// itself (namespace wisp::wv2): the SDK's headers are never part of the build.
//
// What must hold for these declarations to be right is exactly what a COM
// client relies on: every interface lists ALL of its methods in the published
// order, including the ones this backend never calls, because a call goes to
// "entry n of the method table" and n is counted from the top of the
// declaration; a numbered successor (ICoreWebView2_4) derives from its
// predecessor, so its own methods take the slots after the predecessor's last
// one. IIDs, enumeration values and the layouts of the small value structs
// must be the published ones too.
//
// webview2_api_check (ctest, labels windows + wine + network) guards all of
// this: it restores the published SDK package into the build folder and
// compares, for every method declared in these headers, the slot the SDK's C
// method table gives with the slot a call through our declaration really uses,
// and the parameter types; and every IID, enumerator and struct layout. A
// method added here is checked without further work; a new interface or enum
// too (the check reads these headers).
//
// Conventions:
// - Interfaces are abstract structs; `T::kIid` is the IID of T (also
//   available as IID_T), so helpers can query `T` without naming its IID.
// - Out-strings (LPWSTR*) are allocated by the runtime with CoTaskMemAlloc and
//   freed by the caller with CoTaskMemFree; interfaces returned through
//   out-pointers carry a reference the caller releases.
// - Everything here is used on the UI thread (the thread that created the
//   environment), which is a single-threaded apartment.
//
// EXAMPLE
//   wv2::ICoreWebView2_4* webview4 = nullptr;
//   if (SUCCEEDED(webview->QueryInterface(wv2::ICoreWebView2_4::kIid, reinterpret_cast<void**>(&webview4)))) {
//     webview4->add_DownloadStarting(handler, &token);
//     webview4->Release();
//   }

#include "base/system_dlls.h"  // first: <windows.h>, without its clashing macros

#include <oaidl.h>
#include <objidl.h>

namespace wisp::wv2 {

// The token an add_ method returns and the matching remove_ takes.
struct EventRegistrationToken {
  __int64 value;
};

// Straight (not premultiplied) 8-bit colour, as the controller's background takes it.
struct COREWEBVIEW2_COLOR {
  BYTE A;
  BYTE R;
  BYTE G;
  BYTE B;
};

// The key's state in an AcceleratorKeyPressed event (the bits of WM_KEYDOWN's lParam).
struct COREWEBVIEW2_PHYSICAL_KEY_STATUS {
  UINT32 RepeatCount;
  UINT32 ScanCode;
  BOOL IsExtendedKey;
  BOOL IsMenuKeyDown;
  BOOL WasKeyDown;
  BOOL IsKeyReleased;
};

// Every interface named anywhere in these headers, also those that only
// appear as parameter types of methods this backend never calls.
struct ICoreWebView2;
struct ICoreWebView2AcceleratorKeyPressedEventArgs;
struct ICoreWebView2AcceleratorKeyPressedEventHandler;
struct ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler;
struct ICoreWebView2BasicAuthenticationRequestedEventArgs;
struct ICoreWebView2BasicAuthenticationRequestedEventHandler;
struct ICoreWebView2BasicAuthenticationResponse;
struct ICoreWebView2BrowserProcessExitedEventHandler;
struct ICoreWebView2BytesReceivedChangedEventHandler;
struct ICoreWebView2CallDevToolsProtocolMethodCompletedHandler;
struct ICoreWebView2CapturePreviewCompletedHandler;
struct ICoreWebView2Certificate;
struct ICoreWebView2ClearServerCertificateErrorActionsCompletedHandler;
struct ICoreWebView2ClientCertificate;
struct ICoreWebView2ClientCertificateCollection;
struct ICoreWebView2ClientCertificateRequestedEventArgs;
struct ICoreWebView2ClientCertificateRequestedEventHandler;
struct ICoreWebView2CompositionController;
struct ICoreWebView2CompositionController2;
struct ICoreWebView2CompositionController3;
struct ICoreWebView2ContainsFullScreenElementChangedEventHandler;
struct ICoreWebView2ContentLoadingEventArgs;
struct ICoreWebView2ContentLoadingEventHandler;
struct ICoreWebView2ContextMenuItem;
struct ICoreWebView2ContextMenuItemCollection;
struct ICoreWebView2ContextMenuRequestedEventArgs;
struct ICoreWebView2ContextMenuRequestedEventHandler;
struct ICoreWebView2ContextMenuTarget;
struct ICoreWebView2Controller;
struct ICoreWebView2Controller2;
struct ICoreWebView2ControllerOptions;
struct ICoreWebView2CookieManager;
struct ICoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler;
struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler;
struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler;
struct ICoreWebView2CursorChangedEventHandler;
struct ICoreWebView2CustomItemSelectedEventHandler;
struct ICoreWebView2DOMContentLoadedEventHandler;
struct ICoreWebView2Deferral;
struct ICoreWebView2DevToolsProtocolEventReceivedEventArgs;
struct ICoreWebView2DevToolsProtocolEventReceivedEventHandler;
struct ICoreWebView2DevToolsProtocolEventReceiver;
struct ICoreWebView2DocumentTitleChangedEventHandler;
struct ICoreWebView2DownloadOperation;
struct ICoreWebView2DownloadStartingEventArgs;
struct ICoreWebView2DownloadStartingEventHandler;
struct ICoreWebView2Environment;
struct ICoreWebView2Environment10;
struct ICoreWebView2Environment2;
struct ICoreWebView2Environment3;
struct ICoreWebView2Environment4;
struct ICoreWebView2Environment5;
struct ICoreWebView2Environment6;
struct ICoreWebView2Environment7;
struct ICoreWebView2Environment8;
struct ICoreWebView2Environment9;
struct ICoreWebView2EnvironmentOptions;
struct ICoreWebView2EstimatedEndTimeChangedEventHandler;
struct ICoreWebView2ExecuteScriptCompletedHandler;
struct ICoreWebView2File;
struct ICoreWebView2FocusChangedEventHandler;
struct ICoreWebView2FrameCreatedEventHandler;
struct ICoreWebView2HistoryChangedEventHandler;
struct ICoreWebView2HttpHeadersCollectionIterator;
struct ICoreWebView2HttpRequestHeaders;
struct ICoreWebView2HttpResponseHeaders;
struct ICoreWebView2IsDefaultDownloadDialogOpenChangedEventHandler;
struct ICoreWebView2IsDocumentPlayingAudioChangedEventHandler;
struct ICoreWebView2IsMutedChangedEventHandler;
struct ICoreWebView2MoveFocusRequestedEventHandler;
struct ICoreWebView2NavigationCompletedEventArgs;
struct ICoreWebView2NavigationCompletedEventHandler;
struct ICoreWebView2NavigationStartingEventArgs;
struct ICoreWebView2NavigationStartingEventArgs2;
struct ICoreWebView2NavigationStartingEventArgs3;
struct ICoreWebView2NavigationStartingEventHandler;
struct ICoreWebView2NewBrowserVersionAvailableEventHandler;
struct ICoreWebView2NewWindowRequestedEventArgs;
struct ICoreWebView2NewWindowRequestedEventHandler;
struct ICoreWebView2ObjectCollectionView;
struct ICoreWebView2PermissionRequestedEventArgs;
struct ICoreWebView2PermissionRequestedEventHandler;
struct ICoreWebView2PointerInfo;
struct ICoreWebView2PrintSettings;
struct ICoreWebView2PrintToPdfCompletedHandler;
struct ICoreWebView2ProcessFailedEventArgs;
struct ICoreWebView2ProcessFailedEventHandler;
struct ICoreWebView2ProcessInfo;
struct ICoreWebView2ProcessInfoCollection;
struct ICoreWebView2ProcessInfosChangedEventHandler;
struct ICoreWebView2Profile;
struct ICoreWebView2ScriptDialogOpeningEventHandler;
struct ICoreWebView2ServerCertificateErrorDetectedEventArgs;
struct ICoreWebView2ServerCertificateErrorDetectedEventHandler;
struct ICoreWebView2Settings;
struct ICoreWebView2Settings2;
struct ICoreWebView2Settings3;
struct ICoreWebView2Settings4;
struct ICoreWebView2Settings5;
struct ICoreWebView2Settings6;
struct ICoreWebView2SourceChangedEventHandler;
struct ICoreWebView2StateChangedEventHandler;
struct ICoreWebView2StatusBarTextChangedEventHandler;
struct ICoreWebView2StringCollection;
struct ICoreWebView2TrySuspendCompletedHandler;
struct ICoreWebView2WebMessageReceivedEventArgs;
struct ICoreWebView2WebMessageReceivedEventArgs2;
struct ICoreWebView2WebMessageReceivedEventHandler;
struct ICoreWebView2WebResourceRequest;
struct ICoreWebView2WebResourceRequestedEventArgs;
struct ICoreWebView2WebResourceRequestedEventHandler;
struct ICoreWebView2WebResourceResponse;
struct ICoreWebView2WebResourceResponseReceivedEventHandler;
struct ICoreWebView2WindowCloseRequestedEventHandler;
struct ICoreWebView2WindowFeatures;
struct ICoreWebView2ZoomFactorChangedEventHandler;
struct ICoreWebView2_10;
struct ICoreWebView2_11;
struct ICoreWebView2_12;
struct ICoreWebView2_13;
struct ICoreWebView2_14;
struct ICoreWebView2_2;
struct ICoreWebView2_3;
struct ICoreWebView2_4;
struct ICoreWebView2_5;
struct ICoreWebView2_6;
struct ICoreWebView2_7;
struct ICoreWebView2_8;
struct ICoreWebView2_9;

}  // namespace wisp::wv2

// Enumerations first: the interfaces take them by value.
#include "windows/webview2_api_enums.h"

#include "windows/webview2_api_args.h"
#include "windows/webview2_api_context_menu.h"
#include "windows/webview2_api_environment.h"
#include "windows/webview2_api_handlers.h"
#include "windows/webview2_api_requests.h"
#include "windows/webview2_api_webview.h"

namespace wisp::wv2 {

// The loader library's export ("WebView2Loader.dll" beside the executable).
// It applies the WEBVIEW2_* environment variables itself.
inline constexpr char kLoaderExport[] = "CreateCoreWebView2EnvironmentWithOptions";
using CreateCoreWebView2EnvironmentWithOptionsFn = HRESULT(STDAPICALLTYPE*)(
    PCWSTR browserExecutableFolder, PCWSTR userDataFolder, ICoreWebView2EnvironmentOptions* environmentOptions,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* environmentCreatedHandler);

// The runtime's own entry point in its client DLL
// (<runtime folder>\EBWebView\x64\EmbeddedBrowserWebView.dll), which the
// loader calls; calling it directly spares shipping the loader. It is not a
// published interface: the first argument is always TRUE, the second is 1 when
// the runtime folder came from WEBVIEW2_BROWSER_EXECUTABLE_FOLDER and 0 when it
// was found in the registry. The caller applies the other WEBVIEW2_* variables.
inline constexpr char kRuntimeExport[] = "CreateWebViewEnvironmentWithOptionsInternal";
using CreateWebViewEnvironmentWithOptionsInternalFn =
    HRESULT(STDAPICALLTYPE*)(BOOL alwaysTrue, int runtimeFromVariable, PCWSTR userDataFolder,
                             ICoreWebView2EnvironmentOptions* environmentOptions,
                             ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* environmentCreatedHandler);

}  // namespace wisp::wv2
