/*
 * Checks the embedded assets against the interface directory they were built from. The tests read
 * that directory afresh and compare it with the table for content, sharing of identical files and
 * script digests. Others look inside the embedded pages and the bridge script for properties the
 * shell relies on, such as the script policy and the single token placeholder.
 */
#include "shell/asset_table.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "tools/script_source.hpp"

namespace velumark {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  // Binary mode keeps line endings and image bytes unchanged for the comparison.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::map<std::string, std::string> built_interface() {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(VELUMARK_UI_DIR)) {
    if (entry.is_regular_file()) {
      // The key is built as the table's keys are: "app/index.html" below the directory becomes
      // "/app/index.html", with forward slashes on every platform.
      files["/" + fs::relative(entry.path(), VELUMARK_UI_DIR).generic_string()] = read_file(entry.path());
    }
  }
  return files;
}

TEST(EmbeddedAssets, HoldEveryBuiltFileByteForByte) {
  const auto files = built_interface();
  const auto& table = embedded_assets();
  // Equal counts catch stale entries in the table, which the loop over the built files would not
  // notice.
  ASSERT_EQ(table.entries().size(), files.size());
  for (const auto& [key, bytes] : files) {
    const auto stored = table.get(key);
    ASSERT_TRUE(stored) << key;
    EXPECT_EQ(std::string(stored->begin(), stored->end()), bytes) << key;
  }
  for (const auto key : {"/index.html", "/app/index.html", "/favicon.ico", "/favicon-16x16.png", "/favicon-32x32.png",
                         "/apple-touch-icon.png", "/icon-512.png", "/app/favicon.ico"}) {
    EXPECT_TRUE(files.contains(key)) << key;
  }
}

TEST(EmbeddedAssets, StoreIdenticalFilesOnce) {
  const auto files = built_interface();
  std::map<std::string, const std::uint8_t*> stored_for_content;
  for (const auto& entry : embedded_assets().entries()) {
    // The first entry with some content records its data pointer; a later entry with the same
    // content leaves that record alone and must point to the same bytes.
    const auto [first, added] =
        stored_for_content.try_emplace(files.at(std::string(entry.key)), entry.compressed.data());
    EXPECT_EQ(first->second, entry.compressed.data()) << entry.key << " is stored twice";
  }
  // Fewer contents than files means the build holds at least one duplicate, so the check above has
  // compared something.
  EXPECT_LT(stored_for_content.size(), files.size());
}

TEST(EmbeddedAssets, RecordTheScriptDigests) {
  std::vector<std::string> expected;
  for (const auto& [key, bytes] : built_interface()) {
    if (key.ends_with(".js")) expected.push_back(tools::script_source_digest(bytes));
  }
  // The recorded digests must be in sorted order, one for each script file, because the vectors
  // are compared element by element.
  std::sort(expected.begin(), expected.end());
  const auto recorded = embedded_assets().script_sources();
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(std::vector<std::string>(recorded.begin(), recorded.end()), expected);
}

// A script the page's policy does not name by its digest never runs, so every script asset must be among them.
TEST(EmbeddedAssets, NameEveryScriptInTheApplicationPagesPolicy) {
  const auto stored = embedded_assets().get("/app/index.html");
  ASSERT_TRUE(stored);
  const std::string page(stored->begin(), stored->end());
  const auto directive = page.find("script-src ");
  ASSERT_NE(directive, std::string::npos);
  // Cuts out the one directive, up to its semicolon, so a digest or keyword in another directive
  // does not count.
  const std::string policy = page.substr(directive, page.find(';', directive) - directive);
  for (const auto source : embedded_assets().script_sources()) {
    EXPECT_NE(policy.find(source), std::string::npos) << source;
  }
  // Either keyword would let scripts run without being named by digest; the open-ended prefix
  // covers 'unsafe-inline' and 'unsafe-eval' alike.
  EXPECT_EQ(policy.find("'self'"), std::string::npos);
  EXPECT_EQ(policy.find("'unsafe-"), std::string::npos);
}

// The first paint waits for the page's entry script alone; the markdown editor comes later, in a chunk of its own.
TEST(EmbeddedAssets, KeepTheEditorOutOfTheEntryScript) {
  constexpr std::string_view editor_marker = "cm-content";
  const auto text_of = [](std::string_view key) {
    const auto stored = embedded_assets().get(key);
    return stored ? std::string(stored->begin(), stored->end()) : std::string();
  };
  const std::string page = text_of("/app/index.html");
  const auto script = page.find("<script type=\"module\"");
  ASSERT_NE(script, std::string::npos);
  // The 5 skips the characters of src=" so that the position is the first one of the address,
  // which is then used as an asset key.
  const auto source = page.find("src=\"", script) + 5;
  const std::string entry = page.substr(source, page.find('"', source) - source);
  const std::string entry_text = text_of(entry);
  // An entry script that was not found would read as empty text and pass the next check without
  // proving anything.
  ASSERT_FALSE(entry_text.empty()) << entry;
  EXPECT_EQ(entry_text.find(editor_marker), std::string::npos) << entry;

  bool editor_embedded = false;
  for (const auto& asset : embedded_assets().entries()) {
    if (asset.key.ends_with(".js") && asset.key != entry)
      editor_embedded |= text_of(asset.key).find(editor_marker) != std::string::npos;
  }
  // The marker must turn up in some other script; otherwise its absence from the entry script
  // could just mean that the editor no longer contains this text.
  EXPECT_TRUE(editor_embedded);
}

TEST(EmbeddedAssets, CarryTheBridgeWithOneTokenPlaceholder) {
  const std::string_view bridge = embedded_bridge_script();
  const auto first = bridge.find("__VELUMARK_LAUNCH_TOKEN__");
  ASSERT_NE(first, std::string_view::npos);
  EXPECT_EQ(bridge.find("__VELUMARK_LAUNCH_TOKEN__", first + 1), std::string_view::npos);
  // The placeholder cannot satisfy this search, since a letter follows its "__VELUMARK_" where
  // this name has a second underscore.
  EXPECT_NE(bridge.find("__VELUMARK__"), std::string_view::npos);
}

}  // namespace
}  // namespace velumark
