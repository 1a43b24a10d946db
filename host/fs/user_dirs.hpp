#pragma once

#include <string>

namespace velumark {

/// The per-user folders that base-directory codes and scope variables name; an empty string where
/// the platform has no such folder.
struct UserDirs {
  std::string home_dir;
  std::string audio_dir;
  std::string cache_dir;
  std::string config_dir;
  std::string data_dir;
  std::string local_data_dir;
  std::string document_dir;
  std::string download_dir;
  std::string picture_dir;
  std::string public_dir;
  std::string video_dir;
  std::string resource_dir;
  std::string temp_dir;
  std::string app_config_dir;
  std::string app_data_dir;
  std::string app_local_data_dir;
  std::string app_cache_dir;
  std::string app_log_dir;
  std::string desktop_dir;
  std::string executable_dir;
  std::string font_dir;
  std::string runtime_dir;
  std::string template_dir;
};

}  // namespace velumark
