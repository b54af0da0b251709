/*
 * Declares, as pure-virtual COM interfaces, the WebView2 objects seen when a web resource request
 * is intercepted. The event arguments hand out the request, let a handler replace or defer the
 * response, and report the resource context. A request exposes its URI, method, body stream and a
 * header collection that can be edited. A response carries a body, status code, reason phrase and
 * a header collection that can only be appended to. Both collections hand out the same iterator
 * type. Each struct is paired with an inline constexpr GUID reachable as kIid, and its declaration
 * order is its vtable layout, so it must match the runtime's binary interface exactly.
 */
#pragma once
// Intercepted web resource requests, the responses this backend builds for
// them, and their header collections.
//
// Include windows/webview2_api.h, not this file.

namespace wisp::wv2 {

// The GUID must equal the runtime's IID for this interface exactly; QueryInterface with any other
// value fails with E_NOINTERFACE.
inline constexpr GUID IID_ICoreWebView2WebResourceRequestedEventArgs = {
    0x453e667f, 0x12c7, 0x49d4, {0xbe, 0x6d, 0xdd, 0xbe, 0x79, 0x56, 0xf5, 0x7a}};
struct ICoreWebView2WebResourceRequestedEventArgs : IUnknown {
  // kIid refers to the inline GUID, so the IID can be reached from the type alone, as T::kIid, and
  // has a single address in every translation unit.
  static constexpr const GUID& kIid = IID_ICoreWebView2WebResourceRequestedEventArgs;
  // Interface pointers written by get_ methods carry a reference the caller must Release; a null
  // result pointer is possible only where the runtime leaves it unset, so check it before use.
  virtual HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** response) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) = 0;
  // A deferral lets the handler return from the event and set the response later, for example
  // after asynchronous work completes.
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) = 0;
};

inline constexpr GUID IID_ICoreWebView2WebResourceRequest = {
    0x97055cd4, 0x512c, 0x4264, {0x8b, 0x5f, 0xe3, 0xf4, 0x46, 0xce, 0xa6, 0xa5}};
struct ICoreWebView2WebResourceRequest : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2WebResourceRequest;
  // Strings written through LPWSTR* are allocated by the callee, and the caller must free them
  // with CoTaskMemFree.
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR method) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Content(IStream** content) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Content(IStream* content) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** headers) = 0;
};

inline constexpr GUID IID_ICoreWebView2WebResourceResponse = {
    0xaafcc94f, 0xfa27, 0x48fd, {0x97, 0xdf, 0x83, 0x0e, 0xf7, 0x5a, 0xae, 0xc9}};
struct ICoreWebView2WebResourceResponse : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2WebResourceResponse;
  virtual HRESULT STDMETHODCALLTYPE get_Content(IStream** content) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Content(IStream* content) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpResponseHeaders** headers) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_StatusCode(int* statusCode) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_StatusCode(int statusCode) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR* reasonPhrase) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ReasonPhrase(LPCWSTR reasonPhrase) = 0;
};

inline constexpr GUID IID_ICoreWebView2HttpRequestHeaders = {
    0xe86cac0e, 0x5523, 0x465c, {0xb5, 0x36, 0x8f, 0xb9, 0xfc, 0x8c, 0x8c, 0x60}};
struct ICoreWebView2HttpRequestHeaders : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2HttpRequestHeaders;
  virtual HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) = 0;
  // GetHeader yields a single value for the name, while GetHeaders iterates every value that was
  // sent under that name.
  virtual HRESULT STDMETHODCALLTYPE GetHeaders(LPCWSTR name, ICoreWebView2HttpHeadersCollectionIterator** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* value) = 0;
  // SetHeader replaces any existing value for the name rather than adding a second one.
  virtual HRESULT STDMETHODCALLTYPE SetHeader(LPCWSTR name, LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveHeader(LPCWSTR name) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetIterator(ICoreWebView2HttpHeadersCollectionIterator** value) = 0;
};

inline constexpr GUID IID_ICoreWebView2HttpResponseHeaders = {
    0x03c5ff5a, 0x9b45, 0x4a88, {0x88, 0x1c, 0x89, 0xa9, 0xf3, 0x28, 0x61, 0x9c}};
// This interface has no SetHeader or RemoveHeader, so headers can only be added. Calling
// AppendHeader twice with the same name leaves two entries.
struct ICoreWebView2HttpResponseHeaders : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2HttpResponseHeaders;
  virtual HRESULT STDMETHODCALLTYPE AppendHeader(LPCWSTR name, LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetHeaders(LPCWSTR name, ICoreWebView2HttpHeadersCollectionIterator** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetIterator(ICoreWebView2HttpHeadersCollectionIterator** value) = 0;
};

// Walks a header collection: get_HasCurrentHeader, GetCurrentHeader, then
// MoveNext until there is no current header.
inline constexpr GUID IID_ICoreWebView2HttpHeadersCollectionIterator = {
    0x0702fc30, 0xf43b, 0x47bb, {0xab, 0x52, 0xa4, 0x2c, 0xb5, 0x52, 0xad, 0x9f}};
struct ICoreWebView2HttpHeadersCollectionIterator : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2HttpHeadersCollectionIterator;
  // Both the name and the value must be freed by the caller with CoTaskMemFree.
  virtual HRESULT STDMETHODCALLTYPE GetCurrentHeader(LPWSTR* name, LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_HasCurrentHeader(BOOL* hasCurrent) = 0;
  virtual HRESULT STDMETHODCALLTYPE MoveNext(BOOL* hasNext) = 0;
};

}  // namespace wisp::wv2
