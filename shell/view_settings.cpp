#include "shell/view_settings.hpp"

#include "shell/zoom_steps.hpp"

namespace velumark {
namespace {

std::string problem(std::string_view key, const nlohmann::json& value, std::string_view what) {
  return std::string(settings_file) + ": " + std::string(key) + " " + value.dump() + " " + std::string(what);
}

}  // namespace

ReadViewSettings read_view_settings(const nlohmann::json& members) {
  ReadViewSettings read;
  if (const auto zoom = members.find(std::string(zoom_level_key)); zoom != members.end()) {
    if (zoom->is_number() && zoom->get<double>() >= min_zoom && zoom->get<double>() <= max_zoom) {
      read.settings.zoom_level = zoom->get<double>();
    } else {
      read.problems.push_back(
          problem(zoom_level_key, *zoom, "is no zoom factor from 0.5 to 3; the page is shown at 100 %"));
    }
  }
  if (const auto spelling = members.find(std::string(spell_checking_key)); spelling != members.end()) {
    if (spelling->is_boolean()) {
      read.settings.spell_checking = spelling->get<bool>();
    } else {
      read.problems.push_back(problem(spell_checking_key, *spelling, "is neither true nor false; spelling is checked"));
    }
  }
  return read;
}

}  // namespace velumark
