#include "host/plugins/sql/sql_plugin.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "host/json_text.h"
#include "host/plugins/sql/databases.h"
#include "host/plugins/sql/packed_runs.h"

namespace orvane {

namespace {

using sql::Databases;
using sql::KeepRows;

std::string invalid_argument(CommandRequest const& request, char const* key, char const* problem)
{
    return std::string("invalid args `") + key + "` for command `" + request.name + "`: " + problem;
}

Result<std::string> string_argument(CommandRequest const& request, char const* key)
{
    auto const* payload = request.json();
    if (!payload || !payload->is_object())
        return make_error(invalid_argument(request, key, "expected a JSON object"));
    auto it = payload->find(key);
    if (it == payload->end() || !it->is_string())
        return make_error(invalid_argument(request, key, "expected a string"));
    return it->get<std::string>();
}

Result<Json> values_argument(CommandRequest const& request)
{
    auto const* payload = request.json();
    auto it = payload->find("values");
    if (it == payload->end() || it->is_null())
        return Json::array();
    if (!it->is_array())
        return make_error(invalid_argument(request, "values", "expected an array"));
    return *it;
}

// The statement indexes of `runs`, or nothing when the query's statements run once each in order.
Result<std::optional<std::vector<size_t>>> runs_argument(CommandRequest const& request)
{
    auto const* payload = request.json();
    auto it = payload->find("runs");
    if (it == payload->end() || it->is_null())
        return std::optional<std::vector<size_t>> {};
    std::vector<size_t> runs;
    if (it->is_array()) {
        runs.reserve(it->size());
        for (auto const& index : *it) {
            if (!index.is_number_unsigned() && !(index.is_number_integer() && index.get<int64_t>() >= 0))
                break;
            runs.push_back(index.get<size_t>());
        }
    }
    if (!it->is_array() || runs.size() != it->size())
        return make_error(invalid_argument(request, "runs", "expected an array of statement indexes"));
    return std::optional { std::move(runs) };
}

// Text read back from the database need not be valid UTF-8; such bytes become U+FFFD.
void answer_json(Responder const& responder, Json const& value)
{
    responder.answer({ CommandAnswer::Kind::Json, json_text(value) });
}

void answer_outcome(Responder const& responder, Result<sql::QueryOutcome> const& outcome, KeepRows keep)
{
    if (!outcome)
        return responder.error(outcome.error().message);
    if (keep == KeepRows::Yes)
        return answer_json(responder, outcome->rows);
    answer_json(responder, { { "rowsAffected", outcome->rows_affected }, { "lastInsertId", outcome->last_insert_id } });
}

// The last named statement batch that landed, per database. A batch may name itself ("batch") and
// the batch it was planned on ("after"): it then runs only right behind that one's landing, so the
// page can send it while that one still runs, whatever order the transport delivers them in.
using LandedBatches = std::map<std::string, std::string>;

// The failure of a batch whose predecessor has not landed, or none; names that are not texts fail.
Result<void> check_order(Json const& header, std::string const& db, LandedBatches const& landed)
{
    for (char const* key : { "batch", "after" }) {
        auto it = header.find(key);
        if (it != header.end() && !it->is_null() && !it->is_string())
            return make_error(std::string("invalid args `") + key + "` for command `plugin:sql|execute`: expected a string");
    }
    auto after = header.find("after");
    if (after == header.end() || after->is_null())
        return {};
    auto last = landed.find(db);
    if (last == landed.end() || last->second != after->get<std::string>())
        return make_error("statement batch " + after->get<std::string>() + " has not landed");
    return {};
}

// Records the batch's landing, or that the database's last named batch is no longer a predecessor.
void note_outcome(Json const& header, std::string const& db, bool landed_whole, LandedBatches& landed)
{
    auto name = header.find("batch");
    if (name == header.end() || name->is_null())
        return;
    if (landed_whole)
        landed[db] = name->get<std::string>();
    else
        landed.erase(db);
}

// Runs a write whose `header` may name it and its predecessor, in that order, and answers it.
template<typename Run>
void run_in_order(Json const& header, std::string const& db, LandedBatches& landed, Responder const& responder, Run run)
{
    if (auto ordered = check_order(header, db, landed); !ordered)
        return responder.error(ordered.error().message);
    auto outcome = run();
    note_outcome(header, db, outcome.has_value(), landed);
    answer_outcome(responder, outcome, KeepRows::No);
}

struct QueryTarget {
    std::string db;
    std::string query;
};

// The database and the query text every run names.
Result<QueryTarget> target_argument(CommandRequest const& request)
{
    auto db = string_argument(request, "db");
    if (!db)
        return db.error();
    auto query = string_argument(request, "query");
    if (!query)
        return query.error();
    return QueryTarget { std::move(*db), std::move(*query) };
}

// `landed` is given for writes, which may be named batches.
void run(Databases& databases, CommandRequest const& request, Responder const& responder, KeepRows keep, LandedBatches* landed = nullptr)
{
    auto target = target_argument(request);
    if (!target)
        return responder.error(target.error().message);
    auto values = values_argument(request);
    if (!values)
        return responder.error(values.error().message);
    auto runs = runs_argument(request);
    if (!runs)
        return responder.error(runs.error().message);
    auto run = [&] { return databases.run(target->db, target->query, *values, keep, *runs); };
    if (landed)
        return run_in_order(*request.json(), target->db, *landed, responder, run);
    answer_outcome(responder, run(), keep);
}

// A packed batch's header names db, query and runs as the JSON form does; its values come unpacked.
void run_packed(Databases& databases, CommandRequest const& request, Responder const& responder, LandedBatches& landed)
{
    auto batch = sql::unpack_runs(std::get<Bytes>(request.payload).data);
    if (!batch)
        return responder.error(batch.error().message);
    CommandRequest const header { request.name, std::move(batch->header), {} };
    auto target = target_argument(header);
    if (!target)
        return responder.error(target.error().message);
    auto runs = runs_argument(header);
    if (runs && !*runs)
        runs = make_error(invalid_argument(header, "runs", "expected an array of statement indexes"));
    if (!runs)
        return responder.error(runs.error().message);
    run_in_order(*header.json(), target->db, landed, responder,
        [&] { return databases.run(target->db, target->query, **runs, sql::PageValues(batch->values), KeepRows::No); });
}

}

Result<std::shared_ptr<Databases>> register_sql_plugin(PluginRegistry& plugins, App& app, sql::MigrationLists migrations, Json const& plugin_config,
    Databases::OnRebuilt on_rebuilt)
{
    auto databases = std::make_shared<Databases>(app.paths().config_dir, std::move(migrations), std::move(on_rebuilt));

    auto preload = plugin_config.contains("sql") ? plugin_config["sql"].value("preload", Json::array()) : Json::array();
    for (auto const& url : preload) {
        if (!url.is_string())
            return make_error("plugin sql failed to start: preload entries must be database URLs");
        if (auto loaded = databases->load(url.get<std::string>()); !loaded)
            return make_error("plugin sql failed to start: " + loaded.error().message);
    }

    plugins.add("plugin:sql|load", [databases](CommandRequest const& request, Responder responder, CommandScope const&) {
        auto db = string_argument(request, "db");
        if (!db)
            return responder.error(db.error().message);
        if (auto loaded = databases->load(*db); !loaded)
            return responder.error(loaded.error().message);
        responder.json(*db);
    }, Runs::Serial);
    // Only the serial executor touches it.
    auto landed = std::make_shared<LandedBatches>();
    plugins.add("plugin:sql|execute", [databases, landed](CommandRequest const& request, Responder responder, CommandScope const&) {
        if (request.has_bytes())
            return run_packed(*databases, request, responder, *landed);
        run(*databases, request, responder, KeepRows::No, landed.get());
    }, Runs::Serial);
    plugins.add("plugin:sql|select", [databases](CommandRequest const& request, Responder responder, CommandScope const&) {
        run(*databases, request, responder, KeepRows::Yes);
    }, Runs::Serial);
    plugins.add("plugin:sql|close", [databases](CommandRequest const& request, Responder responder, CommandScope const&) {
        auto db = string_argument(request, "db");
        if (!db)
            return responder.error(db.error().message);
        responder.json(databases->close(*db));
    }, Runs::Serial);
    return databases;
}

}
