/*
 * Checks how URLs turn into assets and how content types are chosen, using small tables built in
 * memory. add_interface fills a table with a landing page, an application page and a few files;
 * the other tests add just the entries they need. The bodies are short distinct texts, so a
 * comparison shows which asset answered.
 */
#include "shell/asset_resolver.hpp"

#include <gtest/gtest.h>

#include "shell/content_type.hpp"
#include "shell/test_asset_table.hpp"

namespace velumark {
namespace {

const std::string png = "\x89PNG\r\n\x1a\n rest of a png";
// The length is given because the literal starts with a zero byte and would otherwise count as
// empty.
const std::string ico = std::string("\x00\x00\x01\x00\x05\x00", 6) + "icon entries";

void add_interface(testing::TestAssetTable& assets) {
  assets.add("/index.html", "landing")
      .add("/favicon.ico", ico)
      .add("/app/index.html", "application")
      .add("/app/assets/index-BQnOb5Be.css", "body{}")
      .add("/app/assets/index-mueQ50iM.js", "export{}")
      .add("/app/assets/core-DVXOVh46.mjs", "export{}")
      .add("/app/favicon-32x32.png", png)
      .add("/about.html", "about page")
      .add("/notes/caf\xC3\xA9.txt", "caf\xC3\xA9");
}

std::string body(const AssetResponse& response) { return {response.body.begin(), response.body.end()}; }

struct Case {
  std::string url;
  std::string body;
  std::string content_type;
};

TEST(AssetResolver, ResolvesPathsWithTheirFallBacks) {
  testing::TestAssetTable assets;
  add_interface(assets);
  const auto table = assets.table();
  // The first URLs reach pages by a missing slash, an added index.html or an added .html.
  // /app/notes/today matches none of its own candidates and gets the landing page, not the
  // application page, since the last fall-back is the root index.html. The foreign origin ends
  // there as well, although its path names an asset.
  const std::vector<Case> cases{
      {"velumark://localhost/", "landing", "text/html"},
      {"velumark://localhost", "landing", "text/html"},
      {"velumark://localhost/index.html", "landing", "text/html"},
      {"velumark://localhost/app/", "application", "text/html"},
      {"velumark://localhost/app", "application", "text/html"},
      {"velumark://localhost/app/index.html", "application", "text/html"},
      {"velumark://localhost/app%2Findex.html", "application", "text/html"},
      {"velumark://localhost/about", "about page", "text/html"},
      {"velumark://localhost/app/notes/today", "landing", "text/html"},
      {"velumark://localhost/app/?from=landing", "application", "text/html"},
      {"velumark://localhost/notes/caf%C3%A9.txt", "caf\xC3\xA9", "text/plain"},
      {"https://example.org/app/index.html", "landing", "text/html"},
      {"velumark://localhost/app/assets/index-BQnOb5Be.css", "body{}", "text/css"},
      {"velumark://localhost/app/assets/index-mueQ50iM.js", "export{}", "text/javascript"},
      {"velumark://localhost/app/assets/core-DVXOVh46.mjs", "export{}", "text/javascript"},
      {"velumark://localhost/favicon.ico", ico, "image/vnd.microsoft.icon"},
      {"velumark://localhost/app/favicon-32x32.png", png, "image/png"},
  };
  for (const auto& c : cases) {
    const auto response = resolve_asset(table, c.url);
    EXPECT_EQ(response.status, 200) << c.url;
    EXPECT_EQ(body(response), c.body) << c.url;
    EXPECT_EQ(response.content_type, c.content_type) << c.url;
  }
}

TEST(AssetResolver, AnswersFiveHundredOnlyWithoutALandingPage) {
  testing::TestAssetTable assets;
  assets.add("/app/index.html", "application");
  const auto table = assets.table();
  // The table has no /index.html, so the last candidate fails too. The message shows the path
  // decoded and without its slashes.
  const auto response = resolve_asset(table, "velumark://localhost/missing%20page/");
  EXPECT_EQ(response.status, 500);
  EXPECT_EQ(response.content_type, "text/plain");
  EXPECT_EQ(body(response), "asset not found: missing page");
  // A missing landing page does no harm to paths that find an asset earlier in the list.
  EXPECT_EQ(resolve_asset(table, "velumark://localhost/app/").status, 200);
}

TEST(AssetResolver, CountsAValueThatFailsToDecompressAsAbsent) {
  testing::TestAssetTable assets;
  // The four stored bytes do not decompress to the stated 10, so get must answer as if the key
  // were absent.
  assets.add("/index.html", "landing").add_stored("/broken.html", {1, 2, 3, 4}, 10).add("/short.html", "abc");
  const auto table = assets.table();
  EXPECT_FALSE(table.get("/broken.html"));
  // /broken.html is the second candidate here; its failure lets the search go on to the landing
  // page.
  EXPECT_EQ(body(resolve_asset(table, "velumark://localhost/broken")), "landing");
  EXPECT_EQ(table.get("/short.html")->size(), 3u);
}

TEST(AssetResolver, DecodesInvalidUtf8InPathsAsReplacementCharacters) {
  testing::TestAssetTable assets;
  // The key holds EF BF BD, the UTF-8 form of U+FFFD, which is what the lone byte FF is decoded
  // to.
  assets.add("/index.html", "landing").add("/\xEF\xBF\xBD.txt", "replaced");
  const auto table = assets.table();
  EXPECT_EQ(body(resolve_asset(table, "velumark://localhost/%FF.txt")), "replaced");
}

TEST(ContentType, SniffsBinarySignaturesBeforeExtensions) {
  // The span only points into the text it is given, so the case's string must outlive the call.
  const auto bytes = [](std::string_view text) {
    return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  };
  struct TypeCase {
    std::string path;
    std::string bytes;
    std::string type;
  };
  // PNG bytes win over .txt, but .svg keeps its own type even with PNG bytes. An empty .ico falls
  // back to its extension. A missing or unknown extension, as in archive.tar, gives text/html,
  // while script.js stays JavaScript despite its markup.
  const std::vector<TypeCase> cases{
      {"icon.txt", png, "image/png"},
      {"favicon.ico", ico, "image/vnd.microsoft.icon"},
      {"empty.ico", "", "image/vnd.microsoft.icon"},
      {"photo", "\xFF\xD8\xFF\xE0", "image/jpeg"},
      {"picture.svg", png, "image/svg+xml"},
      {"style.less", "a{}", "text/css"},
      {"style.sass", "a{}", "text/css"},
      {"style.styl", "a{}", "text/css"},
      {"data.csv", "a,b", "text/csv"},
      {"data.json", "{}", "application/json"},
      {"data.jsonld", "{}", "application/ld+json"},
      {"doc.rtf", "{\\rtf1}", "application/rtf"},
      {"blob.bin", "plain", "application/octet-stream"},
      {"notes.txt", "plain", "text/plain"},
      {"no-extension", "plain", "text/html"},
      {"archive.tar", "plain", "text/html"},
      {"script.js", "<html>", "text/javascript"},
  };
  for (const auto& c : cases) EXPECT_EQ(content_type_for(c.path, bytes(c.bytes)), c.type) << c.path;
}

}  // namespace
}  // namespace velumark
