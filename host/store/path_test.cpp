/*
 * Checks how a requested store path becomes a file inside the data folder, and which requests are
 * refused. The checks work on path text alone, so the folders named here need not exist.
 */
#include "host/store/path.hpp"

#include <gtest/gtest.h>

namespace velumark {
namespace {

TEST(StorePath, ResolvesInsideTheDataFolderOnly) {
  const std::filesystem::path data = "/home/u/.local/share/app.velumark";
  struct Case {
    std::string requested;
    std::string resolved;  // empty: refused
  };
  // The path app.velumarkx/y.json shares the data folder's leading characters but lies beside it,
  // so comparing string prefixes would wrongly accept it. "sub/" stays inside but is refused
  // because it names no file.
  const std::vector<Case> cases{
      {"config.json", "/home/u/.local/share/app.velumark/config.json"},
      {"./sub/../config.json", "/home/u/.local/share/app.velumark/config.json"},
      {"sub/settings.json", "/home/u/.local/share/app.velumark/sub/settings.json"},
      {"/home/u/.local/share/app.velumark/abs.json", "/home/u/.local/share/app.velumark/abs.json"},
      {"../escape.json", ""},
      {"sub/../../escape.json", ""},
      {"/etc/passwd", ""},
      {"/home/u/.local/share/app.velumarkx/y.json", ""},
      {"/home/u/.local/share/app.velumark", ""},
      {"", ""},
      {".", ""},
      {"sub/", ""},
  };
  for (const auto& c : cases) {
    const auto resolved = resolve_store_path(data, c.requested);
    if (c.resolved.empty()) {
      ASSERT_FALSE(resolved.ok()) << c.requested;
      EXPECT_EQ(resolved.error(), "forbidden path: " + c.requested);
    } else {
      ASSERT_TRUE(resolved.ok()) << c.requested << ": " << resolved.error();
      EXPECT_EQ(resolved.value(), c.resolved);
    }
  }
}

TEST(StorePath, RefusesAPathWithANul) {
  // The explicit lengths keep the NUL in the string: 11 characters and the NUL make 12, and ".bak"
  // brings it to 16.
  for (const std::string& requested : {std::string("config.json\0", 12), std::string("config.json\0.bak", 16)}) {
    const auto resolved = resolve_store_path("/data/app", requested);
    ASSERT_FALSE(resolved.ok()) << requested.size();
    EXPECT_EQ(resolved.error(), "path contains a NUL character");
  }
}

TEST(StorePath, NormalizesTheDataFolder) {
  EXPECT_EQ(normalized_folder("/data/app/"), "/data/app");
  // Normalizing leaves "/data/app/" with its trailing separator, which then has to be dropped.
  EXPECT_EQ(normalized_folder("/data/./app/x/.."), "/data/app");
  const auto resolved = resolve_store_path(normalized_folder("/data/app/"), "config.json");
  ASSERT_TRUE(resolved.ok());
  EXPECT_EQ(resolved.value(), "/data/app/config.json");
}

}  // namespace
}  // namespace velumark
