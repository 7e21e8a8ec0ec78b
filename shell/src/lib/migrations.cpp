/*
 * Builds the application database's migration list by pairing each row of STEPS with its SQL text
 * from the files embedded in the program. The list keeps the table's order, with versions rising
 * from 1 to 22 without a gap. It is rebuilt on each call and returned by value, so the caller owns
 * it.
 */
#include "lib/migrations.h"

#include "host/assets/embedded_assets.h"

namespace orvane {

namespace {

struct Step {
    // Set by hand to agree with the number that starts the file name; the list takes the version
    // from this field alone.
    int64_t version;
    char const* description;
    // A bare name, joined to the folder below: version 9 reads migrations/009_sync_state.sql.
    char const* file;
};

// Append only: an applied text is checksummed, so corrections come as new versions.
constexpr Step STEPS[] = {
    { 1, "task core schema", "001_task_core_schema.sql" },
    { 2, "app settings", "002_app_settings.sql" },
    { 3, "search cards and rag index", "003_search_cards_and_rag_index.sql" },
    { 4, "per-card sizes", "004_per_card_sizes.sql" },
    { 5, "image attachments", "005_image_attachments.sql" },
    { 6, "per-folder default card size", "006_per_folder_default_card_size.sql" },
    { 7, "attachment ai description", "007_attachment_ai_description.sql" },
    { 8, "vault uid and index", "008_vault_uid_and_index.sql" },
    { 9, "sync state", "009_sync_state.sql" },
    { 10, "daily summaries cache", "010_daily_summaries_cache.sql" },
    { 11, "cross project links", "011_cross_project_links.sql" },
    { 12, "holiday cache", "012_holiday_cache.sql" },
    { 13, "item favorite flag", "013_item_favorite_flag.sql" },
    { 14, "item content_updated_at", "014_item_content_updated_at.sql" },
    { 15, "qor history cache", "015_qor_history_cache.sql" },
    { 16, "qor history cache simplify", "016_qor_history_cache_simplify.sql" },
    { 17, "qor history raw fields", "017_qor_history_raw_fields.sql" },
    { 18, "google event cache", "018_google_event_cache.sql" },
    { 19, "persistent folder summary jobs", "019_persistent_folder_summary_jobs.sql" },
    { 20, "todo panel inbox folder and calendar flag", "020_todo_panel_inbox_folder_and_calendar_flag.sql" },
    { 21, "notion page cache", "021_notion_page_cache.sql" },
    { 22, "todo completion timestamp", "022_todo_completion_timestamp.sql" },
};

}

std::vector<sql::Migration> app_migrations()
{
    std::vector<sql::Migration> migrations;
    for (auto const& step : STEPS) {
        auto text = embedded_file(std::string("migrations/") + step.file);
        // Each step is registered as Forward; the table has no column for a text that undoes one.
        migrations.push_back({ step.version, step.description, std::string(text), sql::MigrationKind::Forward });
    }
    return migrations;
}

}
