/*
 * Holds the fixed role table and answers lookups from it. FindRole scans the table by role text,
 * and RoleSubmenu lists child roles; both switch "close" and the file menu to their document forms
 * while the document-kind flag is set. RoleLabel and ClearRecentLabel resolve text in order: an
 * installed label source, else the framework catalog in the current locale, then the table's
 * English with "{app}" filled in. The flag is atomic, and the label source is copied under its
 * mutex and then called without it, so a slow source never holds the lock.
 */
#include "core/menu/roles.h"

#include <array>
#include <atomic>
#include <mutex>

#include "i18n/catalog.h"

namespace wisp {
namespace {

using K = RoleActionKind;

// Shorthands keep each table row on one line; a row whose action is written {} gets kind kNone and
// an empty command, so choosing it does nothing.
constexpr RoleAction Edit(std::string_view c) { return {K::kEditCommand, c}; }
constexpr RoleAction Format(std::string_view c) { return {K::kFormatCommand, c}; }
constexpr RoleAction Do(K k) { return {k, {}}; }

// "close" and the application menu have labels that depend on the program; see Label.
constexpr RoleInfo kRoles[] = {
    {"undo", "menuUndo", "Undo", "CmdOrCtrl+Z", false, Edit("undo")},
    {"redo", "menuRedo", "Redo", "Ctrl+Y", false, Edit("redo")},
    {"cut", "menuCut", "Cut", "CmdOrCtrl+X", false, Edit("cut")},
    {"copy", "menuCopy", "Copy", "CmdOrCtrl+C", false, Edit("copy")},
    {"paste", "menuPaste", "Paste", "CmdOrCtrl+V", false, Edit("paste")},
    {"pasteAndMatchStyle", "menuPasteAndMatchStyle", "Paste and Match Style", "Shift+Alt+CmdOrCtrl+V", true,
     Edit("paste")},
    {"delete", "menuDelete", "Delete", "", false, Edit("delete")},
    {"selectAll", "menuSelectAll", "Select All", "CmdOrCtrl+A", false, Edit("selectAll")},
    {"bold", "menuBold", "Bold", "CmdOrCtrl+B", false, Format("bold")},
    {"italic", "menuItalic", "Italic", "CmdOrCtrl+I", false, Format("italic")},
    {"underline", "menuUnderline", "Underline", "CmdOrCtrl+U", false, Format("underline")},
    {"strikethrough", "menuStrikethrough", "Strikethrough", "Shift+CmdOrCtrl+X", false, Format("strikeThrough")},
    {"alignLeft", "menuAlignLeft", "Align Left", "Ctrl+L", false, Format("justifyLeft")},
    {"alignCenter", "menuCenter", "Center", "Ctrl+E", false, Format("justifyCenter")},
    {"alignRight", "menuAlignRight", "Align Right", "Ctrl+R", false, Format("justifyRight")},
    {"reload", "menuReload", "Reload", "CmdOrCtrl+R", false, Do(K::kReload)},
    {"forceReload", "menuForceReload", "Force Reload", "Shift+CmdOrCtrl+R", false, Do(K::kForceReload)},
    {"toggleDevTools", "menuToggleDevTools", "Toggle Developer Tools", "Ctrl+Shift+I", false,
     Do(K::kToggleDevTools)},
    {"resetZoom", "menuActualSize", "Actual Size", "CmdOrCtrl+0", false, Do(K::kResetZoom)},
    {"zoomIn", "menuZoomIn", "Zoom In", "CmdOrCtrl+Plus", false, Do(K::kZoomIn)},
    {"zoomOut", "menuZoomOut", "Zoom Out", "CmdOrCtrl+-", false, Do(K::kZoomOut)},
    {"togglefullscreen", "menuToggleFullScreen", "Toggle Full Screen", "F11", false, Do(K::kToggleFullScreen)},
    {"minimize", "menuMinimize", "Minimize", "CmdOrCtrl+M", false, Do(K::kMinimize)},
    {"zoom", "menuZoom", "Zoom", "", false, Do(K::kZoom)},
    {"close", "menuCloseWindow", "Close Window", "CmdOrCtrl+W", false, Do(K::kClose)},
    {"front", "menuBringAllToFront", "Bring All to Front", "", true, {}},
    {"quit", "menuExit", "Exit", "", false, Do(K::kQuit)},
    {"about", "menuAbout", "About {app}", "", true, {}},
    {"hide", "menuHide", "Hide {app}", "Cmd+H", true, {}},
    {"hideOthers", "menuHideOthers", "Hide Others", "Alt+Cmd+H", true, {}},
    {"unhide", "menuShowAll", "Show All", "", true, {}},
    {"services", "menuServices", "Services", "", true, {}},
    {"startSpeaking", "menuStartSpeaking", "Start Speaking", "", true, {}},
    {"stopSpeaking", "menuStopSpeaking", "Stop Speaking", "", true, {}},
    {"help", "menuHelp", "Help", "", true, {}},
    {"window", "menuWindow", "Window", "", true, {}},
    // Document roles belong to a document subsystem; none is linked in, so they do nothing.
    {"new", "menuNew", "New", "CmdOrCtrl+N", false, {}},
    {"open", "menuOpen", "Open\u2026", "CmdOrCtrl+O", false, {}},
    {"save", "menuSave", "Save", "CmdOrCtrl+S", false, {}},
    {"saveAs", "menuSaveAs", "Save As\u2026", "Ctrl+Shift+S", false, {}},
    {"revert", "menuRevert", "Revert", "", false, {}},
    {"rename", "menuRename", "Rename\u2026", "", false, {}},
    {"moveTo", "menuMoveTo", "Move To\u2026", "", false, {}},
    {"duplicate", "menuDuplicate", "Duplicate", "", false, {}},
    {"openRecent", "menuOpenRecent", "Open Recent", "", false, {}},
    {"appMenu", "", "{app}", "", true, {}},
    {"fileMenu", "menuFile", "File", "", false, {}},
    {"editMenu", "menuEdit", "Edit", "", false, {}},
    {"viewMenu", "menuView", "View", "", false, {}},
    {"formatMenu", "menuFormat", "Format", "", false, {}},
    {"windowMenu", "menuWindow", "Window", "", false, {}},
};

// With a default document kind the close role reads "Close".
constexpr RoleInfo kCloseForDocuments = {"close", "menuClose", "Close", "CmdOrCtrl+W", false, Do(K::kClose)};

// Read on every FindRole and RoleSubmenu call, so it only affects items prepared while it is set;
// items already prepared keep what they got.
std::atomic<bool> g_document_kind{false};

std::mutex g_source_mu;
// An empty function means no source is installed, and lookups go to the framework catalog.
RoleLabelSource g_source;

// The framework catalog in the current locale; empty when the catalog lacks the
// key or no locale is known yet, so the caller falls back to English.
std::string CatalogLabel(std::string_view key, const std::string& app) {
  // An empty locale means none is known yet; returning "" sends RoleLabel to the English text.
  std::string locale = i18n::CurrentLocale();
  if (locale.empty()) return "";
  i18n::Catalog& catalog = i18n::FrameworkCatalog();
  // The key is checked before formatting, so a missing message yields "" and the English fallback
  // rather than Format's output for an unknown key.
  if (!catalog.Message(locale, key).found) return "";
  return catalog.Format(locale, key, {{"app", app}});
}

// Only the first "{app}" is replaced, and each table entry holds at most one; for example "Hide
// {app}" with app "WispTest" becomes "Hide WispTest".
std::string ReplaceApp(std::string_view text, const std::string& app) {
  std::string out(text);
  static constexpr std::string_view kApp = "{app}";
  if (auto at = out.find(kApp); at != std::string::npos) out.replace(at, kApp.size(), app);
  return out;
}

// Sorted ascending from 0.25 to 5; both step functions rely on this order to find the nearest
// level.
constexpr std::array<double, 17> kZoomLevels = {0.25, 0.33, 0.5, 0.67, 0.75, 0.8, 0.9, 1,  1.1,
                                                1.25, 1.5,  1.75, 2,   2.5,  3,   4,   5};

}  // namespace

const RoleInfo* FindRole(std::string_view role) {
  // Checked before the table scan because the table has its own "close" row ("Close Window"),
  // which would otherwise match first.
  if (role == "close" && g_document_kind.load()) return &kCloseForDocuments;
  // A linear scan where the first match wins; the pointer refers to static storage, so it stays
  // valid for the whole program.
  for (const auto& info : kRoles) {
    if (info.role == role) return &info;
  }
  return nullptr;
}

// The document form of "close" lives outside kRoles, so it never appears here and "close" is
// listed once.
std::vector<std::string_view> KnownRoles() {
  std::vector<std::string_view> out;
  for (const auto& info : kRoles) out.push_back(info.role);
  return out;
}

// "openRecent" answers true here, yet RoleSubmenu gives it an empty list: its children are not
// taken from this function.
bool HasRoleSubmenu(std::string_view role) {
  return role == "openRecent" || role == "appMenu" || role == "fileMenu" || role == "editMenu" ||
         role == "viewMenu" || role == "formatMenu" || role == "windowMenu";
}

std::vector<std::string> RoleSubmenu(std::string_view role) {
  if (role == "appMenu") {
    return {"about", "separator", "services", "separator", "hide", "hideOthers", "unhide", "separator", "quit"};
  }
  if (role == "fileMenu") {
    // Without a declared document kind the document roles do nothing, so the file menu offers only
    // "quit".
    if (!g_document_kind.load()) return {"quit"};
    return {"new",       "open", "openRecent", "separator", "save", "saveAs",
            "revert",    "separator", "close",  "separator", "quit"};
  }
  if (role == "editMenu") {
    return {"undo", "redo", "separator", "cut", "copy", "paste", "delete", "separator", "selectAll"};
  }
  if (role == "viewMenu") {
    return {"reload",  "forceReload", "toggleDevTools", "separator",       "resetZoom",
            "zoomIn",  "zoomOut",     "separator",      "togglefullscreen"};
  }
  if (role == "formatMenu") {
    return {"bold", "italic", "underline", "strikethrough", "separator", "alignLeft", "alignCenter", "alignRight"};
  }
  if (role == "windowMenu") return {"minimize", "close"};
  // Every other role, including "openRecent" and unknown roles, gets an empty list.
  return {};
}

void SetDocumentKindDeclared(bool declared) { g_document_kind.store(declared); }
bool DocumentKindDeclared() { return g_document_kind.load(); }

// Passing nullptr restores catalog lookup, which is how the tests undo their sources.
void SetRoleLabelSource(RoleLabelSource source) {
  std::lock_guard lock(g_source_mu);
  g_source = std::move(source);
}

// Traces: an unknown role such as "sparkle" returns "sparkle". "appMenu" has an empty key, so it
// skips the source and returns "{app}" replaced by the app name. "copy" with a source that answers
// "" falls back to "Copy".
std::string RoleLabel(std::string_view role, const std::string& app) {
  const RoleInfo* info = FindRole(role);
  if (!info) return std::string(role);
  if (!info->key.empty()) {
    // The source is copied under the lock and called after it is released, so a source that takes
    // its own locks cannot deadlock with SetRoleLabelSource.
    RoleLabelSource source;
    {
      std::lock_guard lock(g_source_mu);
      source = g_source;
    }
    std::string text = source ? source(info->key, app) : CatalogLabel(info->key, app);
    if (!text.empty()) return text;
  }
  return ReplaceApp(info->english, app);
}

// Uses a fixed key with an empty app argument and the same source-or-catalog rule as RoleLabel; an
// empty answer gives "Clear Menu".
std::string ClearRecentLabel() {
  RoleLabelSource source;
  {
    std::lock_guard lock(g_source_mu);
    source = g_source;
  }
  std::string text = source ? source("menuClearRecent", "") : CatalogLabel("menuClearRecent", "");
  return text.empty() ? "Clear Menu" : text;
}

// A small allowance keeps a zoom of 1.1004 (rounding in the engine) from
// counting as "above 1.1".
double ZoomInStep(double zoom) {
  // Returns the first level more than 0.001 above zoom. For 1.1004, the level 1.1 is not above
  // 1.1014, so the result is 1.25. Above the top, for example at 7, the result clamps to 5.
  for (double level : kZoomLevels) {
    if (level > zoom + 0.001) return level;
  }
  return kZoomLevels.back();
}

double ZoomOutStep(double zoom) {
  // Mirrors ZoomInStep from the top of the list. For 1.1004, the level 1.1 is not below 1.0994, so
  // the result is 1. Below the bottom, for example at 0.1, it returns 0.25, which is a rise rather
  // than a fall.
  for (auto it = kZoomLevels.rbegin(); it != kZoomLevels.rend(); ++it) {
    if (*it < zoom - 0.001) return *it;
  }
  return kZoomLevels.front();
}

}  // namespace wisp
