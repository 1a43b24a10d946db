/*
 * Drives `load` through the command interface and checks which store comes back, what it holds and
 * what ends up on disk. The cases cover files that give no members, the merge with defaults, the
 * reuse of an open store under other spellings of its path, its replacement by `createNew`, and
 * refused arguments. Most tests write the file first, load it, then read the cache back through
 * the returned rid. Where a test expects a write, it sets a zero auto-save delay or calls `save`,
 * so no test has to wait for a timer.
 */
#include <gtest/gtest.h>

#include "host/common/bounded_child_test_support.hpp"
#include "host/store/store_test_support.hpp"

namespace velumark {
namespace {

using Json = nlohmann::json;
using testing::StoreHarness;

TEST(StoreLoad, FileThatGivesNoObjectMeansDefaultsAndIsReplacedAtTheNextSave) {
  struct Case {
    std::string name;
    std::optional<std::string> content;  // none: no file
    bool kept;                           // a copy "config.json.corrupt" holds the content
  };
  // Text that parses but is no object, such as "[1, 2]", is handled like text that does not parse.
  // Empty and blank files also fall back to the defaults, but hold nothing worth a copy.
  const std::vector<Case> cases{
      {"missing", std::nullopt, false}, {"empty", "", false},
      {"blank", " \n", false},          {"not JSON", "not json", true},
      {"array", "[1, 2]", true},        {"string", "\"text\"", true},
      {"cut short", "{\"a\": 1", true}, {"invalid UTF-8", "{\"a\": \"\xff\"}", true},
  };
  for (const auto& c : cases) {
    const StoreHarness store;
    if (c.content) write_text(store.data_dir() / "config.json", *c.content);
    // Default "d" tells a store that started from its defaults apart from an empty one, and the
    // zero delay makes the set below write the file.
    const auto rid = store.load("config.json", {{"defaults", {{"d", 1}}}, {"autoSave", 0}});
    EXPECT_EQ(store.ok("get", {{"rid", rid}, {"key", "d"}}), Json::array({1, true})) << c.name;
    // The file cut short holds a readable "a" before its end; none of it may leak into the cache.
    EXPECT_EQ(store.ok("get", {{"rid", rid}, {"key", "a"}}), Json::array({nullptr, false})) << c.name;
    store.ok("set", {{"rid", rid}, {"key", "x"}, {"value", 2}});
    // The object keeps its keys sorted, so "d" precedes "x" and the text can be compared exactly.
    EXPECT_EQ(store.file("config.json"), "{\n  \"d\": 1,\n  \"x\": 2\n}") << c.name;
    EXPECT_EQ(store.has_file("config.json.corrupt"), c.kept) << c.name;
    if (c.kept) {
      EXPECT_EQ(store.file("config.json.corrupt"), *c.content) << c.name;
    }
  }
}

TEST(StoreLoad, FileMembersGoOverTheDefaultsUnlessTheyOverrideThem) {
  struct Case {
    bool override_defaults;
    Json entries;
  };
  // Both sides have "d", and the file's 5 wins either way. Only the default "e" shows the
  // difference: it survives the merge and is gone when the file overrides the defaults.
  const std::vector<Case> cases{
      {false, Json::array({{"a", 1}, {"d", 5}, {"e", 2}})},
      {true, Json::array({{"a", 1}, {"d", 5}})},
  };
  for (const auto& c : cases) {
    const StoreHarness store;
    write_text(store.data_dir() / "config.json", R"({"a": 1, "d": 5})");
    const auto rid =
        store.load("config.json", {{"defaults", {{"d", 1}, {"e", 2}}}, {"overrideDefaults", c.override_defaults}});
    EXPECT_EQ(store.ok("entries", {{"rid", rid}}), c.entries) << c.override_defaults;
  }
}

TEST(StoreLoad, SamePathGivesTheOpenStoreAndIgnoresTheNewOptions) {
  const StoreHarness store;
  const auto rid = store.load("config.json");
  // An open path returns its rid before the codec is looked up, so the serializer name is not even
  // checked.
  EXPECT_EQ(store.load("config.json", {{"defaults", {{"z", 1}}}, {"serializeFnName", "unknown"}}), rid);
  // No folder "sub" is made here, yet the spelling must lead to the same store.
  EXPECT_EQ(store.load("./sub/../config.json"), rid);
  // Still empty, so the default "z" of the second load was not added to the open store.
  EXPECT_EQ(store.ok("length", {{"rid", rid}}), 0);
  EXPECT_NE(store.load("other.json"), rid);
  EXPECT_EQ(store.ok("get_store", {{"path", "config.json"}}), rid);
  // Asking for a path that was never loaded answers null and is no error.
  EXPECT_EQ(store.ok("get_store", {{"path", "never.json"}}), nullptr);
}

TEST(StoreLoad, OneFileIsOneStoreHoweverItsPathIsSpelled) {
  const StoreHarness store;
  const auto rid = store.load("config.json", {{"autoSave", false}});
  // Covers a leading dot, a parent step, a doubled separator, the absolute path, and that path
  // with an extra leading slash and a dot inside.
  const std::vector<std::string> spellings{"./config.json", "sub/../config.json", ".//config.json",
                                           (store.data_dir() / "config.json").string(),
                                           "/" + (store.data_dir() / "." / "config.json").string()};
  for (const auto& spelling : spellings) {
    EXPECT_EQ(store.load(spelling), rid) << spelling;
    EXPECT_EQ(store.ok("get_store", {{"path", spelling}}), rid) << spelling;
  }
  // The lengths are given because a plain C string would end at the NUL: "config.json" has 11
  // characters, so 12 takes in the NUL and 13 the "x" after it.
  for (const std::string& spelling : {std::string("config.json\0", 12), std::string("config.json\0x", 13)}) {
    for (const auto* operation : {"load", "get_store"}) {
      const auto refused = store.call(operation, {{"path", spelling}});
      ASSERT_FALSE(refused.ok()) << operation;
      EXPECT_EQ(refused.error(), "path contains a NUL character") << operation;
    }
  }
  store.ok("set", {{"rid", rid}, {"key", "a"}, {"value", 1}});
  store.ok("save", {{"rid", rid}});
  // The write lands in the plainly named file, whichever spelling was used last.
  EXPECT_EQ(store.file("config.json"), "{\n  \"a\": 1\n}");
}

TEST(StoreLoad, CreateNewReplacesTheOpenStoreWithoutReadingTheFile) {
  const StoreHarness store;
  write_text(store.data_dir() / "config.json", R"({"a": 1})");
  // With auto-save off, the value set next exists in memory only, which lets the end of the test
  // see whether the replacement wrote it.
  const auto old_rid = store.load("config.json", {{"autoSave", false}});
  store.ok("set", {{"rid", old_rid}, {"key", "b"}, {"value", 2}});

  const auto rid = store.load("config.json", {{"createNew", true}, {"defaults", {{"d", 3}}}});
  EXPECT_NE(rid, old_rid);
  // Neither "a" from the file nor "b" from the old store appears: the new cache is made of the
  // defaults alone.
  EXPECT_EQ(store.ok("entries", {{"rid", rid}}), Json::array({{"d", 3}}));
  EXPECT_EQ(store.ok("get_store", {{"path", "config.json"}}), rid);
  // The old rid is not redirected to the new store; a page that still holds it gets an error.
  const auto refused = store.call("get", {{"rid", old_rid}, {"key", "a"}});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "resource id " + std::to_string(old_rid) + " not found");
  // Replacing the store writes nothing: the unsaved "b" is dropped, and the new defaults wait for
  // a save.
  EXPECT_EQ(store.file("config.json"), R"({"a": 1})");
}

TEST(StoreLoad, RefusesBadOptionsAndPathsOutsideTheDataFolder) {
  const std::string options_error = "invalid args `options` for command `store.load`: ";
  struct Case {
    Json arguments;
    std::string error;
  };
  // -1 and 1.5 are numbers and still refused, as only non-negative integers count as delays. The
  // last two paths leave the data folder, one by a parent step and one by being absolute.
  const std::vector<Case> cases{
      {{{"path", "config.json"}, {"options", {{"autoSave", "yes"}}}},
       options_error + "`autoSave` must be a boolean or a non-negative integer"},
      {{{"path", "config.json"}, {"options", {{"autoSave", -1}}}},
       options_error + "`autoSave` must be a boolean or a non-negative integer"},
      {{{"path", "config.json"}, {"options", {{"autoSave", 1.5}}}},
       options_error + "`autoSave` must be a boolean or a non-negative integer"},
      {{{"path", "config.json"}, {"options", {{"defaults", Json::array()}}}},
       options_error + "`defaults` must be an object"},
      {{{"path", "config.json"}, {"options", {{"createNew", "yes"}}}}, options_error + "`createNew` must be a boolean"},
      {{{"path", "config.json"}, {"options", 5}}, options_error + "expected an object"},
      {{{"path", "config.json"}, {"options", {{"serializeFnName", "toml"}}}}, "Serialize Function \"toml\" not found"},
      {{{"path", "config.json"}, {"options", {{"deserializeFnName", "toml"}}}},
       "Deserialize Function \"toml\" not found"},
      {Json::object(), "invalid args `path` for command `store.load`: missing required key path"},
      {{{"path", 5}}, "invalid args `path` for command `store.load`: expected a string"},
      {{{"path", "../escape.json"}}, "forbidden path: ../escape.json"},
      {{{"path", "/etc/velumark.json"}}, "forbidden path: /etc/velumark.json"},
  };
  // One harness serves all cases, so the checks after the loop would notice anything that a single
  // refused load left behind.
  const StoreHarness store;
  for (const auto& c : cases) {
    const auto loaded = store.call("load", c.arguments);
    ASSERT_FALSE(loaded.ok()) << c.arguments.dump();
    EXPECT_EQ(loaded.error(), c.error);
  }
  EXPECT_EQ(store.ok("get_store", {{"path", "config.json"}}), nullptr);
  // A refused load must not create the data folder either.
  EXPECT_FALSE(std::filesystem::exists(store.data_dir()));
}

TEST(StoreLoad, NamedFunctionsReadAndWriteTheFile) {
  const StoreHarness store;
  write_text(store.data_dir() / "config.json", R"({"settings": {"a": 1}})");
  // Two different functions are named to show that they are chosen independently: the reader takes
  // the members out of "settings", and the writer puts them back without that wrapper.
  const auto rid =
      store.load("config.json", {{"deserializeFnName", "envelope"}, {"serializeFnName", "counting"}, {"autoSave", 0}});
  EXPECT_EQ(store.ok("entries", {{"rid", rid}}), Json::array({{"a", 1}}));
  store.ok("set", {{"rid", rid}, {"key", "b"}, {"value", 2}});
  // One write for one set; the load itself must not have serialized anything.
  EXPECT_EQ(store.counted_writes(), 1);
  EXPECT_EQ(store.file("config.json"), "{\n  \"a\": 1,\n  \"b\": 2\n}");
}

// Nobody opens the FIFO's other end: a load or save that waits for it is ended in its child.
TEST(StoreLoad, AFileThatIsAFifoMeansDefaultsAndItsSavesFailClearly) {
  const StoreHarness store;
  std::filesystem::create_directories(store.data_dir());
  make_fifo(store.data_dir() / "config.json");
  // The harness stays outside the child here, because the FIFO and the folder are examined after
  // the child has ended.
  const auto outcome = run_bounded(
      [&] {
        const auto rid = store.call("load", {{"path", "config.json"}, {"options", {{"defaults", {{"d", 1}}}}}});
        if (!rid.ok()) return rid.error();
        const auto got = store.call("get", {{"rid", rid.value()}, {"key", "d"}});
        (void)store.call("set", {{"rid", rid.value()}, {"key", "x"}, {"value", 2}});
        // The save is asked for directly so that its error comes back as an answer that can be
        // compared.
        const auto saved = store.call("save", {{"rid", rid.value()}});
        return (got.ok() ? got.value().dump() : got.error()) + " | " + (saved.ok() ? "saved" : saved.error());
      },
      {.seconds = 10});
  EXPECT_EQ(outcome,
            "[1,true] | cannot replace \"" + (store.data_dir() / "config.json").string() + "\": not a regular file");
  EXPECT_TRUE(fifo_at(store.data_dir() / "config.json"));
  // The read was refused before it gave any bytes, so there was nothing to keep aside.
  EXPECT_FALSE(store.has_file("config.json.corrupt"));
}

}  // namespace
}  // namespace velumark
