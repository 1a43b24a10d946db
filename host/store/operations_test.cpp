/*
 * Runs the store operations by name with JSON arguments through a StoreHarness and checks what the
 * page would see: the answers, the change events, the refusals and the bytes of the settings file.
 * A test first loads a store and passes the returned id as `rid` to the later calls. `ok` gives
 * the answer of a call that must succeed, while `call` and `call_raw` return the outcome, so that
 * a failure can be examined. No harness is shared between tests, so file contents and ids do not
 * carry over.
 */
#include <gtest/gtest.h>

#include "host/store/store_test_support.hpp"

namespace velumark {
namespace {

using Json = nlohmann::json;
using testing::StoreHarness;

TEST(StoreOperations, AnswerFromTheCache) {
  const StoreHarness store;
  const auto rid = store.load("config.json", {{"defaults", {{"a", 1}}}, {"autoSave", false}});
  store.ok("set", {{"rid", rid}, {"key", "b"}, {"value", {{"x", {1}}}}});
  store.ok("set", {{"rid", rid}, {"key", "n"}, {"value", nullptr}});
  store.ok("set", {{"rid", rid}, {"key", "u"}});  // a value the page left undefined

  // The answer of get is a pair of value and presence. A stored null gives [null, true] and an
  // absent key gives [null, false]; the value alone could not tell them apart.
  EXPECT_EQ(store.ok("get", {{"rid", rid}, {"key", "a"}}), Json::array({1, true}));
  EXPECT_EQ(store.ok("get", {{"rid", rid}, {"key", "n"}}), Json::array({nullptr, true}));
  EXPECT_EQ(store.ok("get", {{"rid", rid}, {"key", "u"}}), Json::array({nullptr, true}));
  EXPECT_EQ(store.ok("get", {{"rid", rid}, {"key", "missing"}}), Json::array({nullptr, false}));
  EXPECT_EQ(store.ok("has", {{"rid", rid}, {"key", "n"}}), true);
  EXPECT_EQ(store.ok("has", {{"rid", rid}, {"key", "missing"}}), false);
  // An nlohmann::json object iterates in key order, so the three listings have a fixed order and
  // line up with each other index by index.
  EXPECT_EQ(store.ok("keys", {{"rid", rid}}), Json::array({"a", "b", "n", "u"}));
  EXPECT_EQ(store.ok("values", {{"rid", rid}}), Json::array({1, {{"x", {1}}}, nullptr, nullptr}));
  // Json::array keeps the outer list an array. A bare brace list of pairs that each start with a
  // string would become an object.
  EXPECT_EQ(store.ok("entries", {{"rid", rid}}),
            Json::array({{"a", 1}, {"b", {{"x", {1}}}}, {"n", nullptr}, {"u", nullptr}}));
  EXPECT_EQ(store.ok("length", {{"rid", rid}}), 4);

  // The answer of delete tells whether the key was there, so repeating the call is no error but
  // answers false.
  EXPECT_EQ(store.ok("delete", {{"rid", rid}, {"key", "b"}}), true);
  EXPECT_EQ(store.ok("delete", {{"rid", rid}, {"key", "b"}}), false);
  EXPECT_EQ(store.ok("keys", {{"rid", rid}}), Json::array({"a", "n", "u"}));
  store.ok("clear", {{"rid", rid}});
  EXPECT_EQ(store.ok("length", {{"rid", rid}}), 0);
  // The cache is empty here, so the entry that comes back can only be the default given at load.
  store.ok("reset", {{"rid", rid}});
  EXPECT_EQ(store.ok("entries", {{"rid", rid}}), Json::array({{"a", 1}}));
}

TEST(StoreOperations, AnnounceEveryChangeInOrder) {
  const StoreHarness store;
  const auto rid = store.load("config.json", {{"defaults", {{"a", 1}}}, {"autoSave", false}});
  store.ok("set", {{"rid", rid}, {"key", "k"}, {"value", {{"x", 1}}}});
  store.ok("delete", {{"rid", rid}, {"key", "k"}});
  // The key is already gone: this call succeeds but must add no event to the list below.
  store.ok("delete", {{"rid", rid}, {"key", "k"}});
  store.ok("set", {{"rid", rid}, {"key", "a"}, {"value", 5}});
  store.ok("set", {{"rid", rid}, {"key", "b"}, {"value", 2}});
  // The cache goes from {a: 5, b: 2} to the defaults {a: 1}. Removed keys are announced before
  // changed ones, so b comes first as null, then a as 1. The clear that follows has only a left to
  // announce.
  store.ok("reset", {{"rid", rid}});
  store.ok("clear", {{"rid", rid}});

  // Events are compared as text, so the order of the payload's members counts as well as their
  // values. A removed key is announced with the value null and exists false.
  const auto change = [&](const std::string& key, const std::string& value, bool exists) {
    return "store://change {\"path\":\"" + (store.data_dir() / "config.json").string() +
           "\",\"resourceId\":" + std::to_string(rid) + ",\"key\":\"" + key + "\",\"value\":" + value +
           ",\"exists\":" + (exists ? "true" : "false") + "}";
  };
  EXPECT_EQ(store.events(), (std::vector<std::string>{
                                change("k", R"({"x":1})", true),
                                change("k", "null", false),
                                change("a", "5", true),
                                change("b", "2", true),
                                change("b", "null", false),
                                change("a", "1", true),
                                change("a", "null", false),
                            }));
}

TEST(StoreOperations, RefuseUnknownStoresAndBadArguments) {
  const StoreHarness store;
  const auto rid = store.load("config.json");
  struct Case {
    std::string operation;
    std::string body;
    std::string error;
  };
  // The id is checked before the key, so the case that lacks a key needs a real id to get that
  // far. Ids count up from 1 and one store is open, so 999 names nothing. A body that is not JSON
  // is reported against `rid`, the first argument the operation reads.
  const std::vector<Case> cases{
      {"get", R"({"rid": 999, "key": "a"})", "resource id 999 not found"},
      {"save", R"({"rid": 999})", "resource id 999 not found"},
      {"close", R"({"rid": 999})", "resource id 999 not found"},
      {"get", R"({"key": "a"})", "invalid args `rid` for command `store.get`: missing required key rid"},
      {"get", R"({"rid": "1", "key": "a"})",
       "invalid args `rid` for command `store.get`: expected a resource id (an unsigned integer)"},
      {"keys", R"({"rid": -1})",
       "invalid args `rid` for command `store.keys`: expected a resource id (an unsigned integer)"},
      {"set", R"({"rid": )" + std::to_string(rid) + "}",
       "invalid args `key` for command `store.set`: missing required key key"},
      {"keys", "not json",
       "invalid args `rid` for command `store.keys`: the request body is not a JSON object of named arguments"},
      {"get_store", R"({"path": "../x.json"})", "forbidden path: ../x.json"},
  };
  for (const auto& c : cases) {
    // The body goes out as raw text, since one of the cases is not JSON at all.
    const auto answer = store.call_raw(c.operation, c.body);
    ASSERT_FALSE(answer.ok()) << c.operation << " " << c.body;
    EXPECT_EQ(answer.error(), c.error);
  }
}

TEST(StoreOperations, CloseWritesThePendingChangeAndRetiresTheId) {
  const StoreHarness store;
  // The delay is far longer than the test runs, so the file checked below was written by close and
  // not by the auto-save.
  const auto rid = store.load("config.json", {{"autoSave", 600000}});
  store.ok("set", {{"rid", rid}, {"key", "a"}, {"value", 1}});
  store.ok("close", {{"rid", rid}});
  EXPECT_EQ(store.file("config.json"), "{\n  \"a\": 1\n}");
  // The store lookup fails before any other argument is read, so one set of arguments serves all
  // three operations, and a second close is refused like the rest.
  for (const auto* operation : {"get", "set", "close"}) {
    const auto refused = store.call(operation, {{"rid", rid}, {"key", "a"}});
    ASSERT_FALSE(refused.ok()) << operation;
    EXPECT_EQ(refused.error(), "resource id " + std::to_string(rid) + " not found");
  }
  EXPECT_EQ(store.ok("get_store", {{"path", "config.json"}}), nullptr);
  const auto reopened = store.load("config.json");
  // The id counter only moves forward, so the same path gets a new id and the page's old one stays
  // dead.
  EXPECT_NE(reopened, rid);
  EXPECT_EQ(store.ok("get", {{"rid", reopened}, {"key", "a"}}), Json::array({1, true}));
}

TEST(StoreOperations, CloseThatCannotWriteKeepsTheStoreOpen) {
  const StoreHarness store;
  // A file below config.json makes config.json a folder, which the store can load past but cannot
  // write over.
  write_text(store.data_dir() / "config.json" / "inside", "in the way");
  const auto rid = store.load("config.json", {{"autoSave", false}});
  store.ok("set", {{"rid", rid}, {"key", "a"}, {"value", 1}});
  // The store is marked closed only after a successful write, so the id, the value and the path
  // must all still work afterwards.
  EXPECT_FALSE(store.call("close", {{"rid", rid}}).ok());
  EXPECT_EQ(store.ok("get", {{"rid", rid}, {"key", "a"}}), Json::array({1, true}));
  EXPECT_EQ(store.ok("get_store", {{"path", "config.json"}}), rid);
}

TEST(StoreOperations, SaveWritesTheExactFileFormat) {
  struct Case {
    std::string name;
    Json entries;
    std::string file;
  };
  // The format is an indent of two spaces, empty objects and arrays on one line, non-ASCII text
  // unescaped and no newline at the end. The empty case makes no change before saving, which shows
  // that an explicit save writes the file even when nothing is unsaved.
  const std::vector<Case> cases{
      {"empty", Json::object(), "{}"},
      {"nested",
       {{"a", {{"b", {1, {{"c", nullptr}}}}, {"e", Json::object()}}}, {"f", Json::array()}, {"s", "é \"q\""}},
       "{\n"
       "  \"a\": {\n"
       "    \"b\": [\n"
       "      1,\n"
       "      {\n"
       "        \"c\": null\n"
       "      }\n"
       "    ],\n"
       "    \"e\": {}\n"
       "  },\n"
       "  \"f\": [],\n"
       "  \"s\": \"é \\\"q\\\"\"\n"
       "}"},
  };
  for (const auto& c : cases) {
    const StoreHarness store;
    const auto rid = store.load("config.json", {{"autoSave", false}});
    for (const auto& [key, value] : c.entries.items()) store.ok("set", {{"rid", rid}, {"key", key}, {"value", value}});
    store.ok("save", {{"rid", rid}});
    EXPECT_EQ(store.file("config.json"), c.file) << c.name;
  }
}

TEST(StoreOperations, FailedSaveKeepsTheValuesForTheNextSave) {
  struct Case {
    std::string name;
    std::string store_path;
    std::filesystem::path obstacle;  // a folder or file in the way of the write
  };
  const std::vector<Case> cases{
      {"file is a folder", "config.json", "config.json/inside"},
      {"parent is a file", "sub/config.json", "sub"},
  };
  for (const auto& c : cases) {
    const StoreHarness store;
    write_text(store.data_dir() / c.obstacle, "in the way");
    // With a delay of 0 the set below tries to write at once, and must succeed although that write
    // cannot.
    const auto rid = store.load(c.store_path, {{"defaults", {{"d", 1}}}, {"autoSave", 0}});
    store.ok("set", {{"rid", rid}, {"key", "a"}, {"value", 2}});  // its write fails unseen

    const auto saved = store.call("save", {{"rid", rid}});
    ASSERT_FALSE(saved.ok()) << c.name;
    // The message has to name the place on disk, so the test looks for the data folder in it.
    EXPECT_NE(saved.error().find(store.data_dir().string()), std::string::npos) << saved.error();
    EXPECT_EQ(store.ok("entries", {{"rid", rid}}), Json::array({{"a", 2}, {"d", 1}})) << c.name;
    EXPECT_EQ(read_text(store.data_dir() / c.obstacle), "in the way") << c.name;

    // The first component of the obstacle is what blocks the path: "config.json/inside" gives the
    // folder config.json, and "sub" gives the file itself.
    std::filesystem::remove_all(store.data_dir() / *c.obstacle.begin());
    store.ok("save", {{"rid", rid}});
    // Defaults are part of the cache, so d is written along with the value that was set.
    EXPECT_EQ(store.file(c.store_path), "{\n  \"a\": 2,\n  \"d\": 1\n}") << c.name;
  }
}

TEST(StoreOperations, ReloadTakesTheFileAgainOrKeepsTheCache) {
  const StoreHarness store;
  write_text(store.data_dir() / "config.json", R"({"a": 1})");
  const auto rid = store.load("config.json", {{"defaults", {{"d", 0}}}, {"autoSave", false}});
  store.ok("set", {{"rid", rid}, {"key", "b"}, {"value", 2}});
  // The file changes behind the store's back while b exists only in the cache.
  write_text(store.data_dir() / "config.json", R"({"a": 3})");
  store.ok("reload", {{"rid", rid}});
  // The new a comes from the file and d from the defaults; b was never saved, so the reload drops
  // it.
  EXPECT_EQ(store.ok("entries", {{"rid", rid}}), Json::array({{"a", 3}, {"d", 0}}));

  write_text(store.data_dir() / "config.json", "[broken");
  // Reading fails before the cache is touched, so the entries of the previous reload remain.
  EXPECT_FALSE(store.call("reload", {{"rid", rid}}).ok());
  EXPECT_EQ(store.ok("entries", {{"rid", rid}}), Json::array({{"a", 3}, {"d", 0}}));
}

}  // namespace
}  // namespace velumark
