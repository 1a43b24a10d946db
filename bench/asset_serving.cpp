// Serving the application's main script from the embedded asset table (brotli
// decompressed per request) against serving the same bytes stored uncompressed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/asset_resolver.hpp"
#include "shell/asset_table.hpp"

namespace {

// Each series gets this many samples, and the sink check in main() multiplies by it too.
constexpr int runs = 300;
// The row's target text spells out "≤ 5 ms" by hand, so a change here has to be made there as
// well.
constexpr double target_ms = 5.0;

// The module script the application page loads: the one its page names.
std::string main_script_url(const velumark::AssetTable& table) {
  // A missing page becomes empty bytes, so neither search below matches and the caller gets an
  // empty URL.
  const auto page = table.get("/app/index.html").value_or(std::vector<std::uint8_t>{});
  const std::string html(page.begin(), page.end());
  const auto tag = html.find("<script type=\"module\"");
  // When no tag was found, this search starts at npos and finds nothing, so one check afterwards
  // covers both results.
  const auto start = html.find("src=\"", tag);
  if (tag == std::string::npos || start == std::string::npos) return {};
  const auto end = html.find('"', start + 5);
  // The 5 skips the characters of src=" itself. The attribute's value is appended to the origin as
  // it stands: "/a.js" gives the origin followed by "/a.js".
  return std::string(velumark::shell_origin) + html.substr(start + 5, end - start - 5);
}

// Takes its own copy to sort; `times` must hold at least one sample.
nlohmann::json summary(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  const auto at = [&](double fraction) {
    // Nearest rank, rounded up: with 300 samples, 0.95 gives rank 285, which is index 284, and 0.5
    // gives rank 150, index 149.
    const auto rank = static_cast<std::size_t>(fraction * static_cast<double>(times.size()) + 0.999999);
    return times[std::min(times.size() - 1, rank == 0 ? 0 : rank - 1)];
  };
  return {{"median", at(0.5)}, {"p95", at(0.95)}};
}

template <typename Serve>
double timed_ms(Serve&& serve, std::size_t& sink) {
  const auto start = std::chrono::steady_clock::now();
  // Adding up the sizes keeps each result in use and lets main() check them. The callables'
  // temporary buffers are freed before they return, so freeing is timed too.
  sink += serve();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " <rows.json>\n";
    return 2;
  }
  const auto& table = velumark::embedded_assets();
  const auto url = main_script_url(table);
  const auto served = velumark::resolve_asset(table, url);
  if (url.empty() || served.status != 200) {
    std::cerr << "the application page's main script is not in the asset table\n";
    return 1;
  }
  const std::vector<std::uint8_t> plain = served.body;

  std::vector<double> ours;
  std::vector<double> reference;
  std::size_t sink = 0;
  for (int run = 0; run < runs; ++run) {
    // Both ways take turns within a run, so a slow spell of the machine falls on both series.
    ours.push_back(timed_ms([&] { return velumark::resolve_asset(table, url).body.size(); }, sink));
    reference.push_back(timed_ms([&] { return std::vector<std::uint8_t>(plain).size(); }, sink));
  }
  // Each of the 600 calls must have yielded the full script size; otherwise no row is written.
  if (sink != 2 * runs * plain.size()) return 1;

  const auto ours_summary = summary(ours);
  const nlohmann::json rows = nlohmann::json::array({{
      {"id", "asset-serving-main-script"},
      {"figure", "serve the main script (" + std::to_string(plain.size() / 1024) + " KiB)"},
      {"unit", "ms"},
      {"ours", ours_summary},
      {"reference", {{"name", "copy of the uncompressed bytes"}, {"value", summary(reference)}}},
      {"target", {{"text", "≤ 5 ms"}, {"met", ours_summary["p95"].get<double>() <= target_ms}}},
      {"note", "resolve_asset over the embedded table, in process"},
  }});
  std::ofstream(argv[1]) << rows.dump(1) << '\n';
  std::cout << "asset serving: " << ours_summary.dump() << '\n';
  return 0;
}
