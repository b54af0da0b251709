/*
 * Declares, as C++ abstract structs, the COM interfaces the web view's engine hands out when a
 * context menu is requested: the event arguments, a description of the element under the pointer,
 * the list of menu items, and each item with its children and its selection event. Each struct
 * stands for the engine's method table, so the order of its pure virtual methods fixes the slot
 * each call goes through. Reordering, adding or removing one shifts every later call onto the
 * wrong method. Each kIid binds a struct to its GUID, so code can name the interface ID through
 * the type when it calls QueryInterface.
 */
#pragma once
// The web view's own context menu: the request event's arguments, the
// clicked element, and the engine's menu items.
//
// Include windows/webview2_api.h, not this file.

namespace wisp::wv2 {

inline constexpr GUID IID_ICoreWebView2ContextMenuTarget = {
    0xb8611d99, 0xeed6, 0x4f3f, {0x90, 0x2c, 0xa1, 0x98, 0x50, 0x2a, 0xd4, 0x72}};
struct ICoreWebView2ContextMenuTarget : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2ContextMenuTarget;
  virtual HRESULT STDMETHODCALLTYPE get_Kind(COREWEBVIEW2_CONTEXT_MENU_TARGET_KIND* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsEditable(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsRequestedForMainFrame(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PageUri(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_FrameUri(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_HasLinkUri(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_LinkUri(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_HasLinkText(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_LinkText(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_HasSourceUri(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SourceUri(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_HasSelection(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SelectionText(LPWSTR* value) = 0;
};

inline constexpr GUID IID_ICoreWebView2CustomItemSelectedEventHandler = {
    0x49e1d0bc, 0xfe9e, 0x4481, {0xb7, 0xc2, 0x32, 0x32, 0x4a, 0xa2, 0x19, 0x98}};
struct ICoreWebView2CustomItemSelectedEventHandler : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2CustomItemSelectedEventHandler;
  // ICoreWebView2ContextMenuItem is named here before its definition below, so it must already be
  // declared wherever this file is compiled. The args pointer is only IUnknown and carries no
  // event data, so the handler learns which item was chosen from the sender.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2ContextMenuItem* sender, IUnknown* args) = 0;
};

inline constexpr GUID IID_ICoreWebView2ContextMenuItem = {
    0x7aed49e3, 0xa93f, 0x497a, {0x81, 0x1c, 0x74, 0x9c, 0x6b, 0x6b, 0x6c, 0x65}};
struct ICoreWebView2ContextMenuItem : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2ContextMenuItem;
  virtual HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Label(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CommandId(INT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ShortcutKeyDescription(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Icon(IStream** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Kind(COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsEnabled(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsChecked(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsChecked(BOOL* value) = 0;
  // Children is another collection of the same type, so a submenu is walked with the same
  // get_Count and GetValueAtIndex loop as the top-level menu.
  virtual HRESULT STDMETHODCALLTYPE get_Children(ICoreWebView2ContextMenuItemCollection** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_CustomItemSelected(ICoreWebView2CustomItemSelectedEventHandler* eventHandler,
                                                           EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_CustomItemSelected(EventRegistrationToken token) = 0;
};

inline constexpr GUID IID_ICoreWebView2ContextMenuItemCollection = {
    0xf562a2f5, 0xc415, 0x45cf, {0xb9, 0x09, 0xd4, 0xb7, 0xc1, 0xe2, 0x76, 0xd3}};
// Reads and removals take indices from 0 to Count minus 1. Removing an item shifts every later
// item down by one, so a loop that removes while counting up must not advance past the slot it
// just emptied.
struct ICoreWebView2ContextMenuItemCollection : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2ContextMenuItemCollection;
  virtual HRESULT STDMETHODCALLTYPE get_Count(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 index, ICoreWebView2ContextMenuItem** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveValueAtIndex(UINT32 index) = 0;
  virtual HRESULT STDMETHODCALLTYPE InsertValueAtIndex(UINT32 index, ICoreWebView2ContextMenuItem* value) = 0;
};

inline constexpr GUID IID_ICoreWebView2ContextMenuRequestedEventArgs = {
    0xa1d309ee, 0xc03f, 0x11eb, {0x85, 0x29, 0x02, 0x42, 0xac, 0x13, 0x00, 0x03}};
// The collection from get_MenuItems is the menu the engine will show, so edits to it change that
// menu. put_Handled and put_SelectedCommandId let the app show its own menu and report the chosen
// item's CommandId. GetDeferral lets the handler return before those values are final.
struct ICoreWebView2ContextMenuRequestedEventArgs : IUnknown {
  static constexpr const GUID& kIid = IID_ICoreWebView2ContextMenuRequestedEventArgs;
  virtual HRESULT STDMETHODCALLTYPE get_MenuItems(ICoreWebView2ContextMenuItemCollection** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ContextMenuTarget(ICoreWebView2ContextMenuTarget** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Location(POINT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_SelectedCommandId(INT32 value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SelectedCommandId(INT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
};

}  // namespace wisp::wv2
