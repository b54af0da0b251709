// Icons, badges and keep-open items of GTK menus (see menu_look.h).

#include "gtk/menu_look.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "gtk/menu.h"

namespace wisp::gtk {

namespace {

// ---- Decoded icons --------------------------------------------------------

// Larger images are no menu icons: refused before they are decoded, so that
// the bytes cannot make us allocate more than a few megabytes.
constexpr uint32_t kMaxIconSide = 1024;

// What `MenuIcon::Native` keeps for this backend: the decoded image and the
// sizes drawn so far (one or two: the scale factors in use).
struct DecodedIcon {
  GdkPixbuf* image = nullptr;
  std::mutex mutex;
  std::map<int, GdkPixbuf*> sized;

  ~DecodedIcon() {
    if (image) g_object_unref(image);
    for (auto& [size, pixbuf] : sized) g_object_unref(pixbuf);
  }
};

uint32_t BigEndian32(const std::string& bytes, size_t at) {
  auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
  return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

// The PNG's size from its header chunk; none when the bytes do not start as a PNG.
std::optional<std::pair<uint32_t, uint32_t>> PngSize(const std::string& png) {
  static const char kSignature[] = "\x89PNG\r\n\x1a\n";
  if (png.size() < 24 || png.compare(0, 8, kSignature, 8) != 0 || png.compare(12, 4, "IHDR") != 0) {
    return std::nullopt;
  }
  return std::make_pair(BigEndian32(png, 16), BigEndian32(png, 20));
}

std::shared_ptr<void> Decode(const std::string& png) {
  auto size = PngSize(png);
  if (!size || size->first == 0 || size->second == 0 || size->first > kMaxIconSide || size->second > kMaxIconSide) {
    return nullptr;
  }
  // The PNG loader only: the bytes never reach another image format's parser.
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (!loader) return nullptr;
  bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(), nullptr);
  ok = gdk_pixbuf_loader_close(loader, nullptr) && ok;
  GdkPixbuf* image = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  std::shared_ptr<DecodedIcon> decoded;
  if (image) {
    decoded = std::make_shared<DecodedIcon>();
    // Always with alpha, so recolouring and fading have one form to work on.
    decoded->image = gdk_pixbuf_add_alpha(image, FALSE, 0, 0, 0);
  }
  g_object_unref(loader);
  if (decoded && !decoded->image) decoded.reset();
  return decoded;
}

// `image` fitted into a `pixels` square, centred on transparency.
GdkPixbuf* Fit(GdkPixbuf* image, int pixels) {
  int w = gdk_pixbuf_get_width(image), h = gdk_pixbuf_get_height(image);
  double scale = std::min(static_cast<double>(pixels) / w, static_cast<double>(pixels) / h);
  int sw = std::max(1, static_cast<int>(std::lround(w * scale)));
  int sh = std::max(1, static_cast<int>(std::lround(h * scale)));
  GdkPixbuf* out = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, pixels, pixels);
  if (!out) return nullptr;
  gdk_pixbuf_fill(out, 0);
  gdk_pixbuf_composite(image, out, (pixels - sw) / 2, (pixels - sh) / 2, sw, sh, (pixels - sw) / 2.0,
                       (pixels - sh) / 2.0, scale, scale, GDK_INTERP_HYPER, 255);
  return out;
}

// A copy of `pixbuf` (8-bit RGBA) with every pixel's colour replaced by `colour`
// when given, and its alpha multiplied by `alpha`.
GdkPixbuf* Tinted(GdkPixbuf* pixbuf, const std::optional<GdkRGBA>& colour, double alpha) {
  GdkPixbuf* out = gdk_pixbuf_copy(pixbuf);
  if (!out) return nullptr;
  int w = gdk_pixbuf_get_width(out), h = gdk_pixbuf_get_height(out), stride = gdk_pixbuf_get_rowstride(out);
  guchar* pixels = gdk_pixbuf_get_pixels(out);
  auto byte = [](double v) { return static_cast<guchar>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  double a = alpha * (colour ? colour->alpha : 1.0);
  for (int y = 0; y < h; ++y) {
    guchar* p = pixels + y * stride;
    for (int x = 0; x < w; ++x, p += 4) {
      if (colour) {
        p[0] = byte(colour->red);
        p[1] = byte(colour->green);
        p[2] = byte(colour->blue);
      }
      p[3] = static_cast<guchar>(std::lround(p[3] * a));
    }
  }
  return out;
}

GdkRGBA Rgba(const platform::Color& c) { return GdkRGBA{c.R / 255.0, c.G / 255.0, c.B / 255.0, c.A / 255.0}; }

// ---- Icon images ----------------------------------------------------------

GQuark IconQuark() {
  static GQuark quark = g_quark_from_static_string("wisp-menu-icon");
  return quark;
}

// What an icon image of a dressed item shows, kept on the GtkImage.
struct IconLook {
  std::shared_ptr<const platform::MenuIcon> icon;
  std::optional<platform::Color> color;
  // What it was last drawn with, so that the many style changes of a menu
  // being hovered redraw only when the colour or state really changed.
  bool drawn = false;
  GdkRGBA drawn_colour{};
  bool drawn_disabled = false;
  int drawn_scale = 0;
};

// A provider that turns the theme's own dimming off for our icon images: a
// disabled icon is faded here, once.
GtkCssProvider* IconCss() {
  static GtkCssProvider* css = [] {
    GtkCssProvider* p = gtk_css_provider_new();
    gtk_css_provider_load_from_data(p, "image { -gtk-icon-effect: none; }", -1, nullptr);
    return p;
  }();
  return css;
}

void PaintIcon(GtkImage* image) {
  auto* look = static_cast<IconLook*>(g_object_get_qdata(G_OBJECT(image), IconQuark()));
  if (!look || !look->icon) {
    if (look) look->drawn = false;
    gtk_image_clear(image);
    return;
  }
  GtkWidget* widget = GTK_WIDGET(image);
  int scale = std::max(1, gtk_widget_get_scale_factor(widget));
  bool disabled = (gtk_widget_get_state_flags(widget) & GTK_STATE_FLAG_INSENSITIVE) != 0;
  GdkRGBA colour{};
  if (look->icon->Template) {
    if (look->color) {
      colour = Rgba(*look->color);
    } else {
      GtkStyleContext* style = gtk_widget_get_style_context(widget);
      gtk_style_context_get_color(style, gtk_style_context_get_state(style), &colour);
    }
  }
  if (look->drawn && look->drawn_scale == scale && look->drawn_disabled == disabled &&
      gdk_rgba_equal(&look->drawn_colour, &colour)) {
    return;
  }
  GdkPixbuf* sized = MenuIconPixbuf(*look->icon, kMenuIconSize * scale);
  if (!sized) {
    // Bytes that are no usable PNG: the column keeps its place, empty.
    gtk_image_clear(image);
    look->drawn = false;
    return;
  }
  // A template takes the text colour, which the theme already dims for a
  // disabled item; a given colour or a colour icon is faded instead.
  std::optional<GdkRGBA> tint;
  if (look->icon->Template) tint = colour;
  double alpha = disabled && (!look->icon->Template || look->color) ? 0.4 : 1.0;
  GdkPixbuf* shown = tint || alpha != 1.0 ? Tinted(sized, tint, alpha) : g_object_ref(sized);
  g_object_unref(sized);
  if (!shown) return;
  cairo_surface_t* surface = gdk_cairo_surface_create_from_pixbuf(shown, scale, nullptr);
  gtk_image_set_from_surface(image, surface);
  cairo_surface_destroy(surface);
  g_object_unref(shown);
  look->drawn = true;
  look->drawn_scale = scale;
  look->drawn_disabled = disabled;
  look->drawn_colour = colour;
}

GtkWidget* NewIconImage() {
  GtkWidget* image = gtk_image_new();
  gtk_widget_set_size_request(image, kMenuIconSize, kMenuIconSize);
  gtk_widget_set_valign(image, GTK_ALIGN_CENTER);
  gtk_style_context_add_provider(gtk_widget_get_style_context(image), GTK_STYLE_PROVIDER(IconCss()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_set_qdata_full(G_OBJECT(image), IconQuark(), new IconLook(),
                          [](gpointer look) { delete static_cast<IconLook*>(look); });
  // The text colour follows hover, disabling and the theme; the size follows
  // the monitor's scale.
  auto repaint = +[](GtkWidget* widget) { PaintIcon(GTK_IMAGE(widget)); };
  g_signal_connect(image, "style-updated", G_CALLBACK(repaint), nullptr);
  g_signal_connect(image, "state-flags-changed", G_CALLBACK(repaint), nullptr);
  g_signal_connect(image, "notify::scale-factor", G_CALLBACK(repaint), nullptr);
  return image;
}

void SetIcon(GtkWidget* image, const platform::MenuItem& item) {
  auto* look = static_cast<IconLook*>(g_object_get_qdata(G_OBJECT(image), IconQuark()));
  if (look->icon == item.Icon && look->color == item.IconColor) return;
  look->icon = item.Icon;
  look->color = item.IconColor;
  look->drawn = false;
  PaintIcon(GTK_IMAGE(image));
}

// ---- Badges ---------------------------------------------------------------

// The pill's shape and the default colours (the theme's selection colours).
GtkCssProvider* BadgeCss() {
  static GtkCssProvider* css = [] {
    GtkCssProvider* p = gtk_css_provider_new();
    gtk_css_provider_load_from_data(p,
                                    "label { border-radius: 999px; padding: 0 6px; font-size: smaller;"
                                    " background-color: @theme_selected_bg_color; color: @theme_selected_fg_color; }",
                                    -1, nullptr);
    return p;
  }();
  return css;
}

std::string CssColour(const GdkRGBA& c) {
  char text[64];
  std::snprintf(text, sizeof text, "rgba(%d,%d,%d,%.3f)", static_cast<int>(std::lround(c.red * 255)),
                static_cast<int>(std::lround(c.green * 255)), static_cast<int>(std::lround(c.blue * 255)), c.alpha);
  return text;
}

// Black or white, whichever reads better on `background`.
GdkRGBA ContrastingText(const platform::Color& background) {
  double luminance = 0.2126 * background.R + 0.7152 * background.G + 0.0722 * background.B;
  return luminance > 140 ? GdkRGBA{0, 0, 0, 1} : GdkRGBA{1, 1, 1, 1};
}

// One provider per colour pair in use; emptied wholesale when it grows.
GtkCssProvider* BadgeColourCss(const std::optional<platform::Color>& background,
                               const std::optional<platform::Color>& text) {
  static auto* cache = new std::map<std::string, GtkCssProvider*>();
  std::string css = "label {";
  if (background) css += " background-color: " + CssColour(Rgba(*background)) + ";";
  if (text || background) css += " color: " + CssColour(text ? Rgba(*text) : ContrastingText(*background)) + ";";
  css += " }";
  if (auto it = cache->find(css); it != cache->end()) return it->second;
  if (cache->size() >= 64) {
    for (auto& [key, provider] : *cache) g_object_unref(provider);
    cache->clear();
  }
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
  cache->emplace(css, provider);
  return provider;
}

GQuark BadgeColourQuark() {
  static GQuark quark = g_quark_from_static_string("wisp-menu-badge-colours");
  return quark;
}

GtkWidget* NewBadge() {
  GtkWidget* badge = gtk_label_new(nullptr);
  gtk_style_context_add_class(gtk_widget_get_style_context(badge), "wisp-menu-badge");
  gtk_style_context_add_provider(gtk_widget_get_style_context(badge), GTK_STYLE_PROVIDER(BadgeCss()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  gtk_widget_set_valign(badge, GTK_ALIGN_CENTER);
  return badge;
}

void SetBadge(GtkWidget* badge, const platform::MenuItem& item) {
  gtk_label_set_text(GTK_LABEL(badge), item.Badge.c_str());
  gtk_widget_set_visible(badge, !item.Badge.empty());
  GtkStyleContext* style = gtk_widget_get_style_context(badge);
  auto* old = static_cast<GtkCssProvider*>(g_object_get_qdata(G_OBJECT(badge), BadgeColourQuark()));
  GtkCssProvider* now = item.BadgeColor || item.BadgeTextColor ? BadgeColourCss(item.BadgeColor, item.BadgeTextColor)
                                                                : nullptr;
  if (old == now) return;
  if (old) gtk_style_context_remove_provider(style, GTK_STYLE_PROVIDER(old));
  // Above the pill's defaults.
  if (now) gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(now), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
  g_object_set_qdata_full(G_OBJECT(badge), BadgeColourQuark(), now ? g_object_ref(now) : nullptr,
                          now ? g_object_unref : nullptr);
}

// ---- Dressed items --------------------------------------------------------

// The parts of a dressed item, kept on the item widget.
struct Dress {
  GtkWidget* image = nullptr;  // the icon slot
  GtkWidget* label = nullptr;
  GtkWidget* badge = nullptr;
};

GQuark DressQuark() {
  static GQuark quark = g_quark_from_static_string("wisp-menu-dress");
  return quark;
}

Dress* DressOf(GtkWidget* menu_item) {
  return static_cast<Dress*>(g_object_get_qdata(G_OBJECT(menu_item), DressQuark()));
}

// ---- Keeping a menu open --------------------------------------------------

GQuark KeepOpenQuark() {
  static GQuark quark = g_quark_from_static_string("wisp-menu-keep-open");
  return quark;
}
GQuark MnemonicQuark() {
  static GQuark quark = g_quark_from_static_string("wisp-menu-keep-open-mnemonic");
  return quark;
}
GQuark ShellQuark() {
  static GQuark quark = g_quark_from_static_string("wisp-menu-keep-open-shell");
  return quark;
}
GQuark PressedQuark() {
  static GQuark quark = g_quark_from_static_string("wisp-menu-pressed");
  return quark;
}

bool KeepsOpen(GtkWidget* item) { return item && g_object_get_qdata(G_OBJECT(item), KeepOpenQuark()); }

// Chooses a keep-open item without taking its menu down; whether it did.
bool ChooseInPlace(GtkWidget* item) {
  if (!KeepsOpen(item) || !gtk_widget_is_sensitive(item) || !gtk_widget_get_visible(item)) return false;
  if (!GTK_IS_MENU_ITEM(item) || gtk_menu_item_get_submenu(GTK_MENU_ITEM(item))) return false;
  g_object_ref(item);
  gtk_widget_activate(item);
  g_object_unref(item);
  return true;
}

gboolean OnShellPress(GtkWidget* shell, GdkEventButton*, gpointer) {
  g_object_set_qdata(G_OBJECT(shell), PressedQuark(), GINT_TO_POINTER(1));
  return FALSE;
}

gboolean OnShellRelease(GtkWidget* shell, GdkEventButton* event, gpointer) {
  // Only a click made in this menu: the release that ends the press which
  // opened it (or a drag from the menu bar) is GTK's to handle as usual.
  bool pressed = g_object_get_qdata(G_OBJECT(shell), PressedQuark()) != nullptr;
  g_object_set_qdata(G_OBJECT(shell), PressedQuark(), nullptr);
  if (!pressed) return FALSE;
  GtkWidget* item = gtk_menu_shell_get_selected_item(GTK_MENU_SHELL(shell));
  GtkWidget* under = gtk_get_event_widget(reinterpret_cast<GdkEvent*>(event));
  while (under && under != item) under = gtk_widget_get_parent(under);
  return item && under == item && ChooseInPlace(item);
}

void OnActivateCurrent(GtkMenuShell* shell, gboolean, gpointer) {
  // Enter and space on the selected item.
  if (ChooseInPlace(gtk_menu_shell_get_selected_item(shell))) g_signal_stop_emission_by_name(shell, "activate-current");
}

gboolean OnMnemonic(GtkWidget* item, gboolean group_cycling, gpointer) {
  // Several items sharing the letter: GTK moves between them as usual.
  if (group_cycling || !KeepsOpen(item)) return FALSE;
  GtkWidget* parent = gtk_widget_get_parent(item);
  if (GTK_IS_MENU_SHELL(parent)) gtk_menu_shell_select_item(GTK_MENU_SHELL(parent), item);
  return ChooseInPlace(item);
}

void PrepareShell(GtkWidget* shell) {
  if (g_object_get_qdata(G_OBJECT(shell), ShellQuark())) return;
  g_object_set_qdata(G_OBJECT(shell), ShellQuark(), GINT_TO_POINTER(1));
  g_signal_connect(shell, "button-press-event", G_CALLBACK(OnShellPress), nullptr);
  g_signal_connect(shell, "button-release-event", G_CALLBACK(OnShellRelease), nullptr);
  g_signal_connect(shell, "activate-current", G_CALLBACK(OnActivateCurrent), nullptr);
  // A new popup starts without a press of its own.
  auto unpressed = +[](GtkWidget* widget) { g_object_set_qdata(G_OBJECT(widget), PressedQuark(), nullptr); };
  g_signal_connect(shell, "map", G_CALLBACK(unpressed), nullptr);
}

}  // namespace

// ---- Public ---------------------------------------------------------------

GdkPixbuf* MenuIconPixbuf(const platform::MenuIcon& icon, int pixels) {
  if (pixels <= 0) return nullptr;
  auto native = icon.Native([&] { return Decode(icon.PNG); });
  auto* decoded = static_cast<DecodedIcon*>(native.get());
  if (!decoded) return nullptr;
  std::lock_guard<std::mutex> lock(decoded->mutex);
  auto it = decoded->sized.find(pixels);
  if (it == decoded->sized.end()) {
    GdkPixbuf* fitted = Fit(decoded->image, pixels);
    if (!fitted) return nullptr;
    // A handful of scale factors at most; a stranger size list is dropped whole.
    if (decoded->sized.size() >= 8) {
      for (auto& [size, pixbuf] : decoded->sized) g_object_unref(pixbuf);
      decoded->sized.clear();
    }
    it = decoded->sized.emplace(pixels, fitted).first;
  }
  return GDK_PIXBUF(g_object_ref(it->second));
}

GtkLabel* ItemLabel(GtkWidget* menu_item) {
  if (Dress* dress = DressOf(menu_item)) return GTK_LABEL(dress->label);
  GtkWidget* child = GTK_IS_BIN(menu_item) ? gtk_bin_get_child(GTK_BIN(menu_item)) : nullptr;
  if (child && GTK_IS_LABEL(child)) return GTK_LABEL(child);
  // A box made by someone else (the engine's menu items with an icon).
  if (child && GTK_IS_CONTAINER(child)) {
    GtkLabel* found = nullptr;
    GList* parts = gtk_container_get_children(GTK_CONTAINER(child));
    for (GList* l = parts; l && !found; l = l->next) {
      if (GTK_IS_LABEL(l->data)) found = GTK_LABEL(l->data);
    }
    g_list_free(parts);
    return found;
  }
  return nullptr;
}

bool NeedsDressing(const platform::MenuItem& item) { return item.Icon || !item.Badge.empty(); }

bool HasIconColumn(const platform::Menu& menu) {
  return std::any_of(menu.Items.begin(), menu.Items.end(), [](const auto& item) {
    return item && item->Icon && item->Type != platform::MenuItemType::Separator;
  });
}

std::string DressedLabel(const platform::MenuItem& item) {
  if (item.Badge.empty()) return MnemonicLabel(item);
  platform::MenuItem text;
  text.Label = item.Label;
  text.Subtitle = item.Subtitle;
  return MnemonicLabel(text);
}

void DressItem(GtkWidget* menu_item, const platform::MenuItem& item, bool icon_slot) {
  if (DressOf(menu_item) || GTK_IS_SEPARATOR_MENU_ITEM(menu_item)) return;
  GtkWidget* label = gtk_bin_get_child(GTK_BIN(menu_item));
  if (!label || !GTK_IS_LABEL(label)) return;
  // The same label moves into the box: its mnemonic, its shortcut and the item
  // it shows the shortcut of stay as they were.
  g_object_ref(label);
  gtk_container_remove(GTK_CONTAINER(menu_item), label);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  auto* dress = new Dress();
  dress->label = label;
  dress->image = NewIconImage();
  dress->badge = NewBadge();
  gtk_box_pack_start(GTK_BOX(box), dress->image, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(box), dress->badge, FALSE, FALSE, 0);
  g_object_unref(label);
  gtk_widget_set_visible(dress->image, icon_slot || item.Icon);
  gtk_widget_show(label);
  gtk_widget_show(box);
  gtk_container_add(GTK_CONTAINER(menu_item), box);
  g_object_set_qdata_full(G_OBJECT(menu_item), DressQuark(), dress, [](gpointer d) { delete static_cast<Dress*>(d); });
  gtk_label_set_label(GTK_LABEL(label), DressedLabel(item).c_str());
  SetIcon(dress->image, item);
  SetBadge(dress->badge, item);
}

bool LookChanged(const platform::MenuItem& now, const platform::MenuItem& before) {
  return now.Label != before.Label || now.Subtitle != before.Subtitle || now.Badge != before.Badge ||
         now.BadgeColor != before.BadgeColor || now.BadgeTextColor != before.BadgeTextColor ||
         now.Icon != before.Icon || now.IconColor != before.IconColor;
}

void RestyleItem(GtkWidget* menu_item, const platform::MenuItem& item) {
  Dress* dress = DressOf(menu_item);
  if (!dress && !NeedsDressing(item)) {
    // The label keeps its mnemonic setting from when the item was made.
    gtk_menu_item_set_label(GTK_MENU_ITEM(menu_item), MnemonicLabel(item).c_str());
    return;
  }
  GtkWidget* shell = gtk_widget_get_parent(menu_item);
  if (item.Icon && GTK_IS_MENU(shell)) {
    // The menu's first icon: every item of it gets the icon column, so that
    // the labels stay in one line.
    GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
    for (GList* l = children; l; l = l->next) {
      auto* sibling = GTK_WIDGET(l->data);
      if (sibling == menu_item || GTK_IS_SEPARATOR_MENU_ITEM(sibling)) continue;
      if (Dress* other = DressOf(sibling)) {
        gtk_widget_show(other->image);
        continue;
      }
      platform::MenuItem plain;
      plain.Label = "";
      if (GtkLabel* label = ItemLabel(sibling)) {
        // Its text as it stands, badge-free since it has no dress.
        std::string text = gtk_label_get_label(label);
        DressItem(sibling, plain, true);
        gtk_label_set_label(label, text.c_str());
      }
    }
    g_list_free(children);
  }
  if (!dress) {
    DressItem(menu_item, item, item.Icon != nullptr);
    return;
  }
  gtk_label_set_label(GTK_LABEL(dress->label), DressedLabel(item).c_str());
  if (item.Icon) gtk_widget_show(dress->image);
  SetIcon(dress->image, item);
  SetBadge(dress->badge, item);
}

void SetKeepOpen(GtkWidget* menu_item, bool keep_open) {
  if (KeepsOpen(menu_item) == keep_open) return;
  g_object_set_qdata(G_OBJECT(menu_item), KeepOpenQuark(), keep_open ? GINT_TO_POINTER(1) : nullptr);
  if (!keep_open) return;
  if (!g_object_get_qdata(G_OBJECT(menu_item), MnemonicQuark())) {
    g_object_set_qdata(G_OBJECT(menu_item), MnemonicQuark(), GINT_TO_POINTER(1));
    g_signal_connect(menu_item, "mnemonic-activate", G_CALLBACK(OnMnemonic), nullptr);
  }
  // A menu bar has no menu to keep open: its items open menus or act at once.
  if (GtkWidget* shell = gtk_widget_get_parent(menu_item); shell && GTK_IS_MENU(shell)) PrepareShell(shell);
}

}  // namespace wisp::gtk
