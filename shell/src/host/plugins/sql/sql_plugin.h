#pragma once

#include <memory>

#include "host/app.h"
#include "host/command.h"
#include "host/plugins/plugin_registry.h"
#include "host/plugins/sql/databases.h"
#include "host/plugins/sql/migration.h"

namespace orvane {

// The page's load, execute, select and close over the databases in the configuration folder.
// Opens and migrates every database of the "sql" entry's preload list before it returns, so the
// page never meets an unmigrated database; a failure there fails the start. `on_rebuilt` hears of a
// damaged database that was set aside and made anew. Answers the open databases.
Result<std::shared_ptr<sql::Databases>> register_sql_plugin(PluginRegistry& plugins, App& app, sql::MigrationLists migrations, Json const& plugin_config,
    sql::Databases::OnRebuilt on_rebuilt = {});

}
