#pragma once

#include "host/app.h"
#include "host/command.h"
#include "host/plugins/plugin_registry.h"
#include "host/plugins/sql/migration.h"

namespace orvane {

// The page's load, execute, select and close over the databases in the configuration folder.
// Opens and migrates every database of the "sql" entry's preload list before it returns, so the
// page never meets an unmigrated database; a failure there fails the start.
Result<void> register_sql_plugin(PluginRegistry& plugins, App& app, sql::MigrationLists migrations, Json const& plugin_config);

}
