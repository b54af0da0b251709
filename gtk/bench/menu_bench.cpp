// A 1,000-item menu tree on the GTK backend beside the same tree made with
// plain GTK calls, in one run (under Xvfb:
// `tests/e2e/xvfb-run.sh build/linux/gtk/gtk_menu_bench`):
//
// - Build: the menu bar of a shown window, 10 menus of 100 items (every tenth
//   a check item, every seventh with a shortcut, a separator every 25): the
//   core's model (`NewMenu`, which prepares and numbers every item), its
//   snapshot, and the widgets with their shortcuts bound and their click
//   handlers connected; then torn down. The plain program builds the same
//   widgets from the same description with its shortcuts pre-parsed.
// - Update: every item's label and enabled state changed once through the
//   model's setters (`SetLabel`, `SetEnabled`), each pushed as a snapshot
//   through the UI-thread queue to `Backend::UpdateMenuItem`, which keeps its
//   copy of the application menu (the tree is installed as one, as an
//   application's menu bar is) current and changes the live widget; against
//   the plain program's setters on widgets it kept in an array.
//
// - Update in turns: the same two updates, one round of each after the other
//   in one benchmark, compared pair by pair: the figure to read on a shared
//   host, whose slow spells skew medians of runs taken seconds apart.
//
// The benchmarks run on the UI thread of a real application on this backend,
// from its ready action.
//
// After the benchmarks a table gives each wisp figure over its plain one.

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/random.h"
#include "core/app/app.h"
#include "core/menu/menu.h"
#include "gtk/gtk_backend.h"
#include "gtk/menu.h"
#include "platform/menu.h"

namespace {

using wisp::platform::Menu;
using wisp::platform::MenuItem;
using wisp::platform::MenuItemType;

constexpr int kMenus = 10;
constexpr int kPerMenu = 100;

// One item of the tree, as the application would describe it.
struct Spec {
  std::string label;
  MenuItemType type = MenuItemType::Normal;
  std::string accelerator;  // the grammar's text
  std::string gtk_accel;    // the same shortcut in GTK's syntax, for the plain program
};

std::vector<std::vector<Spec>> Describe() {
  std::vector<std::vector<Spec>> menus(kMenus);
  const char* keys = "abcdefghijklmnopqrstuvwxyz";
  for (int m = 0; m < kMenus; ++m) {
    for (int i = 0; i < kPerMenu; ++i) {
      Spec s;
      int n = m * kPerMenu + i;
      if (i % 25 == 24) {
        s.type = MenuItemType::Separator;
      } else {
        s.label = "Item &" + std::to_string(n);
        if (i % 10 == 3) s.type = MenuItemType::Checkbox;
        if (n % 7 == 0) {
          char key = keys[n % 26];
          bool shift = (n / 26) % 2;
          s.accelerator = std::string("CmdOrCtrl+") + (shift ? "Shift+" : "") + key;
          s.gtk_accel = std::string("<Control>") + (shift ? "<Shift>" : "") + key;
        }
      }
      menus[m].push_back(s);
    }
  }
  return menus;
}

const std::vector<std::vector<Spec>>& Tree() {
  static const auto tree = Describe();
  return tree;
}

// The application's model of the tree.
std::shared_ptr<wisp::Menu> Model() {
  std::vector<wisp::MenuItemPtr> tops;
  for (int m = 0; m < kMenus; ++m) {
    std::vector<wisp::MenuItemPtr> items;
    for (const Spec& s : Tree()[m]) {
      auto item = std::make_shared<wisp::MenuItem>();
      item->Label = s.label;
      item->Type = s.type == MenuItemType::Separator ? "separator" : s.type == MenuItemType::Checkbox ? "checkbox" : "";
      item->Accelerator = s.accelerator;
      items.push_back(item);
    }
    auto top = std::make_shared<wisp::MenuItem>();
    top->Label = "Menu " + std::to_string(m);
    top->Submenu = std::move(items);
    tops.push_back(top);
  }
  return wisp::NewMenu(std::move(tops));
}

// A shown window whose box takes the menu bar, as a native window's does.
struct Window {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkAccelGroup* accels = gtk_accel_group_new();
  Window() {
    gtk_container_add(GTK_CONTAINER(window), box);
    gtk_window_add_accel_group(GTK_WINDOW(window), accels);
    gtk_window_set_default_size(GTK_WINDOW(window), 640, 200);
    gtk_widget_show_all(window);
  }
  ~Window() {
    gtk_widget_destroy(window);
    g_object_unref(accels);
  }
  void Settle() {
    while (gtk_events_pending()) gtk_main_iteration();
  }
};

int clicks = 0;

void BM_WispBuild(benchmark::State& state) {
  Window w;
  for (auto _ : state) {
    auto snapshot = wisp::SnapshotMenu(*Model());
    auto tree = wisp::gtk::MenuTree::Bar(*snapshot, w.accels, [](const MenuItem&) { ++clicks; });
    gtk_box_pack_start(GTK_BOX(w.box), tree->Widget(), FALSE, FALSE, 0);
    gtk_widget_show(tree->Widget());
    w.Settle();
    tree.reset();
  }
}

void OnRawActivate(GtkMenuItem*, gpointer) { ++clicks; }

// The plain program's shortcuts, written in GTK's syntax and parsed once.
using ParsedAccels = std::map<std::string, std::pair<guint, GdkModifierType>>;
ParsedAccels ParseAccels() {
  ParsedAccels parsed;
  for (const auto& menu : Tree()) {
    for (const Spec& s : menu) {
      if (s.gtk_accel.empty()) continue;
      guint key = 0;
      GdkModifierType mods{};
      gtk_accelerator_parse(s.gtk_accel.c_str(), &key, &mods);
      parsed[s.gtk_accel] = {key, mods};
    }
  }
  return parsed;
}

// The plain program's menu bar: the same widgets as wisp's, shortcuts bound
// and click handlers connected. When `items` is given, every item of the
// submenus goes there with its label in GTK's mnemonic syntax.
GtkWidget* RawBar(GtkAccelGroup* accels, ParsedAccels& parsed,
                  std::vector<std::pair<GtkWidget*, std::string>>* items = nullptr) {
  GtkWidget* bar = gtk_menu_bar_new();
  for (int m = 0; m < kMenus; ++m) {
    GtkWidget* top = gtk_menu_item_new_with_mnemonic(("Menu " + std::to_string(m)).c_str());
    GtkWidget* sub = gtk_menu_new();
    gtk_menu_set_accel_group(GTK_MENU(sub), accels);
    for (const Spec& s : Tree()[m]) {
      GtkWidget* item;
      std::string label = s.label;
      if (s.type == MenuItemType::Separator) {
        item = gtk_separator_menu_item_new();
      } else {
        label[label.find('&')] = '_';
        item = s.type == MenuItemType::Checkbox ? gtk_check_menu_item_new_with_mnemonic(label.c_str())
                                                : gtk_menu_item_new_with_mnemonic(label.c_str());
        g_signal_connect(item, "activate", G_CALLBACK(OnRawActivate), nullptr);
        if (!s.gtk_accel.empty()) {
          auto [key, mods] = parsed[s.gtk_accel];
          gtk_widget_add_accelerator(item, "activate", accels, key, mods, GTK_ACCEL_VISIBLE);
        }
      }
      gtk_menu_shell_append(GTK_MENU_SHELL(sub), item);
      gtk_widget_show(item);
      if (items) items->emplace_back(item, label);
    }
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), sub);
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
    gtk_widget_show(top);
  }
  return bar;
}

void BM_RawBuild(benchmark::State& state) {
  Window w;
  ParsedAccels parsed = ParseAccels();
  for (auto _ : state) {
    GtkWidget* bar = RawBar(w.accels, parsed);
    gtk_box_pack_start(GTK_BOX(w.box), bar, FALSE, FALSE, 0);
    gtk_widget_show(bar);
    w.Settle();
    gtk_widget_destroy(bar);
  }
}

// The wisp side of the update: the model's bar in a window of its own, the
// tree installed as the application menu (the backend keeps that copy for
// windows made later, so every update reaches it as well as the widgets).
struct WispUpdater {
  Window w;
  std::shared_ptr<wisp::Menu> model = Model();
  std::unique_ptr<wisp::gtk::MenuTree> tree;
  std::vector<std::pair<wisp::MenuItemPtr, std::string>> items;

  WispUpdater() {
    wisp::App().SetApplicationMenu(model);
    w.Settle();
    tree = wisp::gtk::MenuTree::Bar(*wisp::SnapshotMenu(*model), w.accels, [](const MenuItem&) { ++clicks; });
    gtk_box_pack_start(GTK_BOX(w.box), tree->Widget(), FALSE, FALSE, 0);
    gtk_widget_show(tree->Widget());
    w.Settle();
    for (const auto& top : model->Items()) {
      for (const auto& item : top->PreparedSubmenu()->Items()) items.emplace_back(item, item->CurrentLabel());
    }
  }
  ~WispUpdater() {
    wisp::App().SetApplicationMenu(nullptr);
    w.Settle();
  }
  // Every item's label and enabled state through the model's setters.
  void Round(bool flip) {
    for (auto& [item, label] : items) {
      item->SetLabel(flip ? label + " (on)" : label);
      item->SetEnabled(!flip);
    }
    w.Settle();  // runs the pushed updates, then what GTK queued
  }
  // Whether the last round (with `flip`) reached the widgets.
  bool Shown(bool flip) const {
    GtkWidget* first = tree->ItemWidget(items.front().first->Number());
    const char* shown = first ? gtk_menu_item_get_label(GTK_MENU_ITEM(first)) : nullptr;
    return !flip || (shown && std::string(shown).find(" (on)") != std::string::npos);
  }
};

// The plain side: the same bar as wisp's, shortcuts and all, changed through
// GTK's setters on widgets kept in an array.
struct RawUpdater {
  Window w;
  ParsedAccels parsed = ParseAccels();
  std::vector<std::pair<GtkWidget*, std::string>> items;
  GtkWidget* bar = RawBar(w.accels, parsed, &items);

  RawUpdater() {
    gtk_box_pack_start(GTK_BOX(w.box), bar, FALSE, FALSE, 0);
    gtk_widget_show(bar);
    w.Settle();
  }
  ~RawUpdater() { gtk_widget_destroy(bar); }
  void Round(bool flip) {
    for (auto& [item, label] : items) {
      if (GTK_IS_SEPARATOR_MENU_ITEM(item)) {
        gtk_widget_set_visible(item, TRUE);
        continue;
      }
      gtk_menu_item_set_label(GTK_MENU_ITEM(item), (flip ? label + " (on)" : label).c_str());
      gtk_widget_set_sensitive(item, !flip);
    }
    w.Settle();
  }
};

void BM_WispUpdate(benchmark::State& state) {
  WispUpdater wisp;
  bool flip = false;
  for (auto _ : state) wisp.Round(flip = !flip);
  if (!wisp.Shown(flip)) state.SkipWithError("the model's updates did not reach the menu");
}

void BM_RawUpdate(benchmark::State& state) {
  RawUpdater raw;
  bool flip = false;
  for (auto _ : state) raw.Round(flip = !flip);
}

// Both updates in turns, one round of each after the other, over and over:
// the host's slow spells last seconds and hit both of a pair alike, so each
// pair's ratio holds where medians of separate runs, taken in different
// spells, do not. Reports the medians of the rounds and of the pairs' ratios.
void BM_UpdateInTurns(benchmark::State& state) {
  WispUpdater wisp;
  RawUpdater raw;
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  std::vector<double> wisp_ms, raw_ms, ratios;
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    const auto t0 = Clock::now();
    wisp.Round(flip);
    const auto t1 = Clock::now();
    raw.Round(flip);
    const auto t2 = Clock::now();
    wisp_ms.push_back(ms(t1 - t0));
    raw_ms.push_back(ms(t2 - t1));
    ratios.push_back(wisp_ms.back() / raw_ms.back());
  }
  if (!wisp.Shown(flip)) state.SkipWithError("the model's updates did not reach the menu");
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  state.counters["wisp_ms"] = median(wisp_ms);
  state.counters["plain_ms"] = median(raw_ms);
  state.counters["ratio"] = median(ratios);
}

// Medians of nine runs each, the runs of all four taken in a shuffled order
// (see main): on a shared machine the speed swings for seconds at a time, and
// runs taken in turns see the same swings.
constexpr int kRepetitions = 9;
BENCHMARK(BM_WispBuild)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->DisplayAggregatesOnly(true);
BENCHMARK(BM_RawBuild)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->DisplayAggregatesOnly(true);
BENCHMARK(BM_WispUpdate)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->DisplayAggregatesOnly(true);
BENCHMARK(BM_RawUpdate)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->DisplayAggregatesOnly(true);
BENCHMARK(BM_UpdateInTurns)->Unit(benchmark::kMillisecond)->MinTime(5.0);

// Prints the usual table, then each wisp figure over its plain program's
// (medians).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // The median when there are repetitions, else the one run.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      times_[run.run_name.function_name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
      if (run.run_name.function_name == "BM_UpdateInTurns") {
        for (const char* key : {"wisp_ms", "plain_ms", "ratio"}) {
          if (auto it = run.counters.find(key); it != run.counters.end()) turns_[key] = it->second.value;
        }
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    // CPU time too: on a loaded machine the wall clock also counts waiting for
    // the X server, which both sides do alike.
    std::printf("\n%-8s %10s %10s %6s   %10s %10s %6s\n", "", "wisp ms", "plain ms", "ratio", "wisp cpu", "plain cpu",
                "ratio");
    for (const char* what : {"Build", "Update"}) {
      auto wisp = times_["BM_Wisp" + std::string(what)], raw = times_["BM_Raw" + std::string(what)];
      if (raw.first > 0 && raw.second > 0) {
        std::printf("%-8s %10.3f %10.3f %6.2f   %10.3f %10.3f %6.2f\n", what, wisp.first, raw.first,
                    wisp.first / raw.first, wisp.second, raw.second, wisp.second / raw.second);
      }
    }
    if (!turns_.empty()) {
      std::printf("%-8s %10.3f %10.3f %6.2f   (in turns: medians of the rounds and of each pair's ratio)\n", "Update",
                  turns_["wisp_ms"], turns_["plain_ms"], turns_["ratio"]);
    }
  }

 private:
  std::map<std::string, std::pair<double, double>> times_;  // real, CPU
  std::map<std::string, double> turns_;
};

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "gtk_menu_bench: no display (run it under tests/e2e/xvfb-run.sh)\n");
    return 1;
  }
  // Every run on the one CPU the program started on. On a shared host one CPU
  // can be much slower than the other for minutes (here 1.6x), and a program
  // moved between them mid-run compares a wisp run on one with a plain run on
  // the other.
  if (int cpu = sched_getcpu(); cpu >= 0) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    if (sched_setaffinity(0, sizeof one, &one) == 0) std::printf("gtk_menu_bench: every run on CPU %d\n", cpu);
  }
  // Interleaved runs unless the command line says otherwise (a later flag wins).
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  auto folder = std::filesystem::temp_directory_path() / ("wisp-menu-bench-" + wisp::RandomBase32(10).ValueOr("x"));
  std::filesystem::create_directories(folder);
  wisp::SetBackendFactory([] { return wisp::gtk::NewBackend(); });
  wisp::Application& app = wisp::App();
  app.SetName("gtk_menu_bench");
  app.SetPath("userData", folder.string());
  app.SetPath("logs", folder.string());
  app.SetCrashLogEnabled(false);
  app.WhenReady([&] {
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    app.Quit();
  });
  int status = app.Run().ok() ? 0 : 1;
  std::filesystem::remove_all(folder);
  benchmark::Shutdown();
  return status;
}
