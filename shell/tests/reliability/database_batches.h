#pragma once

#include <string>

namespace orvane::testing {

// The batches the database crash writer saves, and how the test recognises their rows.
inline constexpr char const* BATCH_DATABASE_URL = "sqlite:lumora-note.db";
inline constexpr int BATCH_ROWS = 40;

inline std::string setting_key(int key) { return "reliability_setting_" + std::to_string(key); }
inline std::string import_key(std::string const& batch, int row) { return "reliability_import_" + batch + "_" + std::to_string(row); }

}
