/*
 * Checks when changes to a store reach its file: after a delay, at once, on request, at exit and
 * under parallel requests. Each test loads a store through its own harness and passes the returned
 * `rid` to later requests. Stores loaded with the "counting" serializer let a test tell one write
 * from several. Delayed writes are awaited by polling, and a write that must not happen is checked
 * after a second store with a later deadline has been saved.
 */
#include <gtest/gtest.h>

#include "host/store/store_test_support.hpp"

namespace velumark {
namespace {

using Json = nlohmann::json;
using testing::eventually;
using testing::StoreHarness;

// Loading alone must not create the file, and the `get` shows that a missing key answers null with
// false. Only the `set` starts the delayed write.
TEST(StoreAutoSave, FirstSetOfAFirstStartWritesTheFileSoonAfter) {
  const StoreHarness store;
  const auto rid = store.load("config.json", {{"autoSave", true}, {"defaults", Json::object()}});
  EXPECT_EQ(store.ok("get", {{"rid", rid}, {"key", "lastFolderPath"}}), Json::array({nullptr, false}));
  EXPECT_FALSE(store.has_file("config.json"));
  store.ok("set", {{"rid", rid}, {"key", "lastFolderPath"}, {"value", "/home/u/notes"}});
  EXPECT_TRUE(eventually([&] { return store.file("config.json") == "{\n  \"lastFolderPath\": \"/home/u/notes\"\n}"; }));
}

// Each set restarts the wait, so sets closer together than the delay make one write, even when
// the whole burst lasts longer than the delay.
TEST(StoreAutoSave, BurstOfChangesIsWrittenOnceWithAllOfThem) {
  // With the 600 ms gap the sets fall at about 0, 600 and 1200 ms, so the single write is due near
  // 2200 ms. If a set did not restart the 1000 ms wait, a first write near 1000 ms would hold only
  // "a" and "b".
  for (const auto gap : {std::chrono::milliseconds(0), std::chrono::milliseconds(600)}) {
    const StoreHarness store;
    const auto rid = store.load("config.json", {{"serializeFnName", "counting"}, {"autoSave", 1000}});
    for (const auto* key : {"a", "b", "c"}) {
      if (std::string_view(key) != "a") std::this_thread::sleep_for(gap);
      store.ok("set", {{"rid", rid}, {"key", key}, {"value", 1}});
    }
    EXPECT_TRUE(eventually([&] { return store.has_file("config.json"); })) << gap.count();
    // Read as soon as the file exists, so it must appear with its full contents.
    EXPECT_EQ(store.file("config.json"), "{\n  \"a\": 1,\n  \"b\": 1,\n  \"c\": 1\n}") << gap.count();
    EXPECT_EQ(store.counted_writes(), 1) << gap.count();
  }
}

// The files are read without polling, because with a delay of 0 the write must be finished when
// the request answers. Deleting the last key counts as a change and leaves an empty object.
TEST(StoreAutoSave, ZeroWritesEveryChangeAtOnce) {
  const StoreHarness store;
  const auto rid = store.load("config.json", {{"serializeFnName", "counting"}, {"autoSave", 0}});
  store.ok("set", {{"rid", rid}, {"key", "a"}, {"value", 1}});
  EXPECT_EQ(store.file("config.json"), "{\n  \"a\": 1\n}");
  store.ok("delete", {{"rid", rid}, {"key", "a"}});
  EXPECT_EQ(store.file("config.json"), "{}");
  EXPECT_EQ(store.counted_writes(), 2);
}

// A store with a longer delay, set later, is written only after the other would have been.
TEST(StoreAutoSave, FalseNeverSavesByItself) {
  const StoreHarness store;
  const auto manual = store.load("manual.json", {{"autoSave", false}});
  store.ok("set", {{"rid", manual}, {"key", "a"}, {"value", 1}});
  const auto later = store.load("later.json", {{"autoSave", 300}});
  store.ok("set", {{"rid", later}, {"key", "a"}, {"value", 1}});
  ASSERT_TRUE(eventually([&] { return store.has_file("later.json"); }));
  EXPECT_FALSE(store.has_file("manual.json"));
}

TEST(StoreAutoSave, SaveCancelsThePendingAutoSave) {
  const StoreHarness store;
  const auto rid = store.load("config.json", {{"serializeFnName", "counting"}, {"autoSave", 100}});
  store.ok("set", {{"rid", rid}, {"key", "a"}, {"value", 1}});
  store.ok("save", {{"rid", rid}});
  EXPECT_EQ(store.counted_writes(), 1);
  // This store does not use the counting serializer, so its own write leaves the count alone. Its
  // 400 ms delay ends after the 100 ms one would have, so a pending save that survived would show
  // up as a second write.
  const auto later = store.load("later.json", {{"autoSave", 400}});
  store.ok("set", {{"rid", later}, {"key", "a"}, {"value", 1}});
  ASSERT_TRUE(eventually([&] { return store.has_file("later.json"); }));
  EXPECT_EQ(store.counted_writes(), 1);
}

TEST(StoreAutoSave, ChangeAfterAFailedAutoSaveTriesAgain) {
  const StoreHarness store;
  // A folder with something in it stands where the store's file belongs, so the save cannot
  // replace it.
  write_text(store.data_dir() / "config.json" / "inside", "in the way");
  const auto rid = store.load("config.json", {{"serializeFnName", "counting"}, {"autoSave", 50}});
  store.ok("set", {{"rid", rid}, {"key", "a"}, {"value", 1}});
  // The count rises even though the save fails, which shows that the attempt was made before the
  // obstacle is removed.
  ASSERT_TRUE(eventually([&] { return store.counted_writes() == 1; }));
  std::filesystem::remove_all(store.data_dir() / "config.json");
  store.ok("set", {{"rid", rid}, {"key", "b"}, {"value", 2}});
  // "a" must be there as well: a failed save keeps the change in memory for the next one.
  EXPECT_TRUE(eventually([&] { return store.file("config.json") == "{\n  \"a\": 1,\n  \"b\": 2\n}"; }));
}

TEST(StoreExitSave, WritesEveryOpenStoreAndLogsFailures) {
  const StoreHarness store;
  const auto changed = store.load("changed.json", {{"autoSave", false}});
  store.ok("set", {{"rid", changed}, {"key", "a"}, {"value", 1}});
  // Ten minutes, so within the test only the exit can write this change.
  const auto pending = store.load("pending.json", {{"autoSave", 600000}});
  store.ok("set", {{"rid", pending}, {"key", "b"}, {"value", 2}});
  store.load("untouched.json");
  write_text(store.data_dir() / "blocked.json" / "inside", "in the way");
  store.load("blocked.json");

  ::testing::internal::CaptureStderr();
  store.exit();
  const auto log = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(store.file("changed.json"), "{\n  \"a\": 1\n}");
  EXPECT_EQ(store.file("pending.json"), "{\n  \"b\": 2\n}");
  // A store without any change is written at exit too, as an empty object.
  EXPECT_EQ(store.file("untouched.json"), "{}");
  const auto blocked = (store.data_dir() / "blocked.json").string();
  EXPECT_EQ(log.rfind("failed to save store " + blocked + " with error ", 0), 0u) << log;
  // A single line means that only the blocked store failed and that its failure did not stop the
  // others.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

// Four threads set 40 keys each, "0-0" to "3-39", all distinct, so a lost change shows as fewer
// than 160 entries. Explicit saves at every tenth key compete with the 5 ms auto-save.
TEST(StoreConcurrency, ParallelRequestsKeepEveryChange) {
  const StoreHarness store;
  const auto rid = store.load("config.json", {{"autoSave", 5}});
  constexpr int threads = 4;
  constexpr int keys_each = 40;
  std::vector<std::jthread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      for (int k = 0; k < keys_each; ++k) {
        const auto key = std::to_string(t) + "-" + std::to_string(k);
        store.ok("set", {{"rid", rid}, {"key", key}, {"value", k}});
        // Loading an open store again must return the same id, not a second copy with its own
        // contents.
        EXPECT_EQ(store.load("config.json"), rid);
        if (k % 10 == 0) store.ok("save", {{"rid", rid}});
      }
    });
  }
  // Destroying the `jthread`s joins them, so every `set` has been answered before the exit save.
  workers.clear();
  store.exit();
  EXPECT_EQ(Json::parse(store.file("config.json")).size(), static_cast<std::size_t>(threads * keys_each));
}

}  // namespace
}  // namespace velumark
