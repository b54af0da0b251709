#pragma once
// Forward declarations of the contract's types, for headers that only pass them on.

#include <string>

namespace wisp::transfer {
// A transfer format is a text (normally a MIME type); `Data` is the transfer model's
// list of items, defined by the transfer module.
using Format = std::string;
class Data;
}  // namespace wisp::transfer

namespace wisp::platform {

class Backend;
class AppController;
class AppHandler;

// Window half of the contract (window.h).
class Window;
class WindowHandler;
class WebView;
class Page;
class Surface;
struct WindowOptions;

// Immutable menu snapshots keyed by process-wide item numbers (menu.h).
struct Menu;
struct MenuItem;

class Clipboard;
class Dialogs;
class Shell;
class Theme;
class Screen;
class Tray;
class TrayHandler;
class Power;
class Network;
class Secrets;
class DataStore;
class FileWatch;
class NowPlaying;

}  // namespace wisp::platform
