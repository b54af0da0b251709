#pragma once
// Built-in menu roles: what an item with a role gets when it enters a menu (its
// label, accelerator, submenu and visibility) and what choosing it does. The
// table is the framework's; labels come from the framework catalog in the
// current locale through the role label source below.
//
// Any thread; pure apart from the label source, which is read under its own lock
// and called without it.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace wisp {

// What choosing a role item does to its window (or the application).
enum class RoleActionKind {
  kNone,
  kEditCommand,    // document.execCommand(command) in the page
  kFormatCommand,  // the same, for formatting commands
  kReload,
  kForceReload,
  kToggleDevTools,
  kResetZoom,
  kZoomIn,
  kZoomOut,
  kToggleFullScreen,
  kMinimize,
  kZoom,  // maximise, or unmaximise when maximised
  kClose,
  kQuit,
};

struct RoleAction {
  RoleActionKind kind = RoleActionKind::kNone;
  std::string_view command;  // the execCommand name for edit and format commands
};

struct RoleInfo {
  std::string_view role;
  std::string_view key;          // catalog key of the label; empty: see Label below
  std::string_view english;      // the English label ("{app}" is the application's name)
  std::string_view accelerator;  // empty for none
  bool hidden = false;           // hidden on this platform
  RoleAction action;
};

// The table entry of `role`, or none for a role the framework does not know
// (such an item is labelled with the role text itself and does nothing).
const RoleInfo* FindRole(std::string_view role);

// Every role of the table, in table order.
std::vector<std::string_view> KnownRoles();

// The roles of the submenu a role supplies, in order ("separator" for a
// separator), and whether the role supplies one at all.
bool HasRoleSubmenu(std::string_view role);
std::vector<std::string> RoleSubmenu(std::string_view role);

// Whether the application declares a default document kind: the close role's
// label and the file menu depend on it. Nothing in this program declares one.
void SetDocumentKindDeclared(bool declared);
bool DocumentKindDeclared();

// Turns a catalog key into text in the current locale, `app` standing for the
// "{app}" argument; empty when there is no such message. By default (and after
// setting none) the framework catalog is read in i18n::CurrentLocale(); tests
// install their own. An empty answer falls back to the English text.
using RoleLabelSource = std::function<std::string(std::string_view key, const std::string& app)>;
void SetRoleLabelSource(RoleLabelSource source);

// The label a role gives its items now: the catalog text, else the English one,
// else (unknown roles, the application menu) `app` or the role text itself.
std::string RoleLabel(std::string_view role, const std::string& app);

// The label of the recent-documents submenu's last item ("Clear Menu").
std::string ClearRecentLabel();

// The page zoom after the zoom-in and zoom-out roles.
double ZoomInStep(double zoom);
double ZoomOutStep(double zoom);

}  // namespace wisp
