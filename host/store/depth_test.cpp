/*
 * Checks that nesting past the depth limit costs a store neither its process nor its other data.
 * The limit is probed from three sides: a file that is loaded, a request body that sets a value,
 * and a direct call on the store that no request parser guards. The first two run a whole scenario
 * in a child per case and send back one string that joins the answers. The last runs in the test's
 * own process, since 512 levels are few enough to recurse through.
 */
#include <gtest/gtest.h>

#include "core/json_nesting_test_support.hpp"
#include "host/common/bounded_child_test_support.hpp"
#include "host/store/contents.hpp"
#include "host/store/store.hpp"
#include "host/store/store_test_support.hpp"

namespace velumark {
namespace {

using Json = nlohmann::json;
using json_test::nested_arrays;
using testing::RecordingSink;
using testing::StoreHarness;

// Success and failure both become text, because a scenario in a child reports its outcome as a
// single string.
std::string said(const Result<Json>& answer) { return answer.ok() ? answer.value().dump() : answer.error(); }

// The JSON library copies, compares and writes values by recursion: what a value nested too
// deep does to the store runs in a child, where a stack overflow ends the child only.
TEST(StoreDepth, AFileNestedTooDeepMeansDefaultsAsACorruptOneDoes) {
  struct Case {
    std::string name;
    std::size_t depth;  // of the arrays in "recentFolders"; the file is one level deeper
    std::string said;   // the key "recentFolders" as `get` answers it, and whether the file was kept aside
  };
  // The object around the arrays adds a level: 511 arrays make 512 levels and load, 512 make 513
  // and are treated as corrupt.
  const std::vector<Case> cases{
      {"at the limit", 511, "[" + nested_arrays(511) + ",true] not kept"},
      {"one past the limit", 512, "[null,false] kept"},
      {"a hundred thousand levels", 100'000, "[null,false] kept"},
  };
  for (const auto& c : cases) {
    const auto outcome = run_bounded([&] {
      const StoreHarness store;
      const std::string content = R"({"recentFolders": )" + nested_arrays(c.depth) + "}";
      write_text(store.data_dir() / "config.json", content);
      const auto rid = store.call("load", {{"path", "config.json"}, {"options", {{"defaults", {{"d", 1}}}}}});
      if (!rid.ok()) return rid.error();
      // The copy must equal the original byte for byte; its mere presence is not enough.
      const bool kept = store.has_file("config.json.corrupt") && store.file("config.json.corrupt") == content;
      return said(store.call("get", {{"rid", rid.value()}, {"key", "recentFolders"}})) + (kept ? " kept" : " not kept");
    });
    EXPECT_EQ(outcome, c.said) << c.name;
  }
}

TEST(StoreDepth, ASetOfAValueNestedTooDeepIsRefusedAndStoresNothing) {
  const std::string refused =
      "invalid args `rid` for command `store.set`: the request body nests arrays and objects deeper than 512 levels";
  struct Case {
    std::string name;
    std::size_t depth;   // of the value; the request body is one level deeper
    std::string answer;  // of the set
    std::string read;    // the key once the store has read its file again
  };
  const std::vector<Case> cases{
      {"at the limit", 511, "null", "[" + nested_arrays(511) + ",true]"},
      {"one past the limit", 512, refused, "[null,false]"},
      {"a hundred thousand levels", 100'000, refused, "[null,false]"},
  };
  for (const auto& c : cases) {
    const auto outcome = run_bounded([&] {
      const StoreHarness store;
      // A delay of zero writes at each change, so the later reload reads what the sets left in the
      // file, not only in memory.
      const auto rid = store.call("load", {{"path", "config.json"}, {"options", {{"autoSave", 0}}}});
      if (!rid.ok()) return rid.error();
      (void)store.call("set", {{"rid", rid.value()}, {"key", "a"}, {"value", 1}});
      // The body is put together as text, so the deep value first meets a parser inside the call
      // under test.
      const std::string body =
          R"({"rid": )" + rid.value().dump() + R"(, "key": "deep", "value": )" + nested_arrays(c.depth) + "}";
      const std::string answer = said(store.call_raw("set", body));
      const auto reloaded = store.call("reload", {{"rid", rid.value()}});
      if (!reloaded.ok()) return answer + " | " + reloaded.error();
      // Reading "a" back shows that the file stayed readable: had the deep value been written, the
      // reload would have lost both keys.
      return answer + " | " + said(store.call("get", {{"rid", rid.value()}, {"key", "deep"}})) + " | " +
             said(store.call("get", {{"rid", rid.value()}, {"key", "a"}}));
    });
    EXPECT_EQ(outcome, c.answer + " | " + c.read + " | [1,true]") << c.name;
  }
}

TEST(StoreDepth, TheStoreRefusesAValueItsFileCouldNotHoldWhoeverSetsIt) {
  const ScratchFolder folder;
  RecordingSink events;
  Store store(StoreSetup{.path = folder.path() / "config.json",
                         .rid = 1,
                         .defaults = Json::object(),
                         .override_defaults = false,
                         .auto_save = std::nullopt,
                         .codec = json_store_codec()},
              Json{{"a", 1}}, events);
  // The value becomes a member of the cache object, which adds one level: 511 arrays give a file
  // of 512 levels, 512 would give 513.
  const auto deepest = Json::parse(nested_arrays(511));
  ASSERT_TRUE(store.set("fits", deepest).ok());
  const auto refused = store.set("deep", Json::parse(nested_arrays(512)));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(),
            "the value nests arrays and objects too deep for the store file to be read again (512 levels or more)");
  ASSERT_TRUE(store.save().ok());
  const auto members = read_store_members(folder.path() / "config.json", json_store_codec().deserialize);
  ASSERT_TRUE(members.ok()) << members.error();
  // Comparing whole objects also proves that the refused key "deep" never reached the file.
  EXPECT_EQ(members.value(), (Json{{"a", 1}, {"fits", deepest}}));
  // Two sets and a save give one event, the count that the accepted set alone accounts for.
  EXPECT_EQ(events.events().size(), 1u);
}

}  // namespace
}  // namespace velumark
