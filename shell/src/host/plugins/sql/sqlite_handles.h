#pragma once

#include <sqlite3.h>

#include "host/owned_handle.h"

namespace orvane {

using SqliteStatement = OwnedHandle<sqlite3_stmt, sqlite3_finalize>;
using SqliteConnection = OwnedHandle<sqlite3, sqlite3_close_v2>;

}
