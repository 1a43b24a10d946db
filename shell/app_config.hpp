#pragma once

#include <string_view>

#include "shell/version.hpp"

namespace velumark {

/// The application's built-in configuration, fixed at build time.
struct AppConfig {
  std::string_view product_name = "Velumark";
  std::string_view version = kVersion;
  std::string_view identifier = "app.velumark";
};

/// The single window the application opens at start.
struct MainWindowConfig {
  std::string_view label = "main";
  std::string_view title = "Velumark";
  std::string_view start_page = "/index.html";
  int width = 1200;
  int height = 800;
  int min_width = 600;
  int min_height = 400;
  std::string_view icon_key = "/favicon-32x32.png";
};

}  // namespace velumark
