// The whole module for a small program, compared byte for byte with
// testdata/golden.ts (which the tsc check also compiles). After a deliberate
// change of the output, regenerate it:
//   WISP_TSGEN_UPDATE_GOLDEN=1 build/linux/core/tsgen/tsgen_test --gtest_filter='TsGolden.*'

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/env.h"
#include "core/bridge/codec.h"
#include "core/bridge/declared_events.h"
#include "core/bridge/runtime_types.h"
#include "core/bridge/service.h"
#include "core/tsgen/generate.h"

std::string_view TsGoldenModule();  // testdata/golden.ts, embedded

namespace golden::shop {

// A product code that writes itself as text ("AB-12"): special as a map key.
struct Sku {
  std::string code;
  std::string MarshalText() const { return code; }
  wisp::Status UnmarshalText(std::string_view s) {
    code = std::string(s);
    return {};
  }
  bool operator<(const Sku& o) const { return code < o.code; }
};
WISP_NAMED_TYPE(Sku)

enum class Cow { kPello, kMeow };
WISP_DOC(Cow, "The name the cow bears.")
WISP_ENUM(Cow, (kPello, "pello"), (kMeow, "meow"))

enum class Level : int32_t { kLow = 1, kHigh = 5 };
WISP_ENUM(Level, kLow, kHigh)

struct Item {
  std::string Name;
  int64_t Price = 0;
  std::vector<std::string> Tags;
  Cow Mascot = Cow::kPello;
};
WISP_DOC(Item, "An item on sale.\n\nA comment never ends early here: */ stays inside.")
WISP_RECORD(Item, (Name, "name", "Shown on the shelf."), (Price, "price,string"), (Tags, "tags,omitempty"),
            (Mascot, "mascot"))

// A tree: the generator must not follow it forever.
struct Node {
  std::string Label;
  std::vector<Node> Children;
};
WISP_RECORD(Node, (Label, "label"), (Children, "children"))

struct Shelf {
  std::map<int64_t, Item> ByPosition;
  std::map<Sku, int32_t> Stock;
  std::optional<Item> Featured;
  std::optional<double> Discount;
  Level Priority = Level::kLow;
  std::chrono::milliseconds Restock{0};
  Node Layout;
};
WISP_RECORD(Shelf, (ByPosition, "byPosition"), (Stock, "stock"), (Featured, "featured,omitempty"),
            (Discount, "discount,omitempty"), (Priority, "priority"), (Restock, "restock"), (Layout, "layout"))

// What a channel parameter looks like to the binder: the values it carries.
struct Updates {
  static constexpr bool kIsChannel = true;
  using ValueType = Item;
  static wisp::Status Open(const wisp::CallScope&, int64_t, Updates&) { return {}; }
};

class Shop {
 public:
  wisp::Result<Shelf> Browse(const wisp::ContextPtr&, std::string aisle) { return Shelf{}; }
  wisp::Status Tag(std::string call, wisp::Variadic<std::string> labels) { return {}; }
  void Watch(Updates updates, int32_t) {}
  Level GetURL(std::vector<uint8_t> blob) { return Level::kLow; }
  Cow Rename(std::map<int64_t, std::string>) { return Cow::kMeow; }
};
WISP_DOC(Shop, "The shop's counter.")
WISP_SERVICE(Shop, (Browse, wisp::Doc{"Lists one aisle."}, "aisle"), (Tag, "call", "labels"), (Watch, "updates", "_"),
             GetURL, Rename)

}  // namespace golden::shop

namespace golden::admin {

// Another record named Item, in another namespace.
struct Item {
  int64_t Id = 0;
  std::optional<std::string> Note;
};
WISP_RECORD(Item, (Id, "id"), (Note, "note,omitempty"))

class Admin {
 public:
  std::vector<Item> List(std::optional<Item> after) { return {}; }
  wisp::Preferences Theme() { return {}; }
};
WISP_SERVICE(Admin, List, Theme)

}  // namespace golden::admin

namespace wisp::tsgen {
namespace {

TEST(TsGolden, MatchesTheCommittedModule) {
  golden::shop::Shop shop;
  golden::admin::Admin admin;
  ServiceRegistry registry;
  ASSERT_TRUE(registry.Bind("", DescribeService(&shop), false).ok());
  ASSERT_TRUE(registry.Bind("", DescribeService(&admin), false).ok());
  Inputs in{registry.List(),
            {Event{"shop:item-sold", internal::DescOf<golden::shop::Item>(), "", 0, "An item left the shop."},
             Event{"app theme/changed", internal::DescOf<Preferences>(), "", 0, ""},
             Event{"9:00", internal::DescOf<int64_t>(), "", 0, ""}}};
  auto text = GenerateTypeScript(in);
  ASSERT_TRUE(text.ok()) << text.Err().Text();
  const std::string module = *text + "\n";
#ifdef WISP_TSGEN_GOLDEN_PATH
  if (!GetEnv("WISP_TSGEN_UPDATE_GOLDEN").empty()) {
    std::ofstream(WISP_TSGEN_GOLDEN_PATH, std::ios::binary) << module;
    GTEST_SKIP() << "wrote " << WISP_TSGEN_GOLDEN_PATH;
  }
#endif
  EXPECT_EQ(module, TsGoldenModule());
}

}  // namespace
}  // namespace wisp::tsgen
