#pragma once

#include <vector>

#include "host/plugins/sql/migration.h"

namespace orvane {

inline constexpr char const* APP_DATABASE_URL = "sqlite:lumora-note.db";

// The application database's schema, versions 1 to 22, with their compiled-in SQL texts.
std::vector<sql::Migration> app_migrations();

}
