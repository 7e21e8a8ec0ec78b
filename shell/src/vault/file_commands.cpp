/*
 * Carries out the commands that list, read, write, move and delete files in the vault. Each
 * command resolves the vault root afresh, and a failed step returns its error at once. Deletes and
 * moves open the folder that holds the entry as a VaultPlace and act on the name inside it. Scans
 * and writes can also involve the index in the app database: a scan reports how the files differ
 * from its rows, a write may carry a record for it. A missing file is an ordinary answer for most
 * commands, not an error.
 */
#include <cerrno>
#include <string_view>

#include <unistd.h>

#include "host/opener.h"
#include "host/url_codec.h"
#include "vault/entries_answer.h"
#include "vault/file_read.h"
#include "vault/folder_removal.h"
#include "vault/index_comparison.h"
#include "vault/indexed_write.h"
#include "vault/system_text.h"
#include "vault/vault_commands.h"
#include "vault/vault_entry.h"
#include "vault/vault_location.h"
#include "vault/vault_path.h"
#include "vault/vault_place.h"
#include "vault/vault_root.h"
#include "vault/vault_scan.h"
#include "vault/vault_write.h"

namespace orvane::vault {

namespace {

// The root with its standard folders in place.
Result<std::filesystem::path> prepared_root(App& app)
{
    auto root = resolve_vault_root(app.paths());
    if (!root)
        return root.error();
    // Only vault_root and vault_scan come through here; the other commands resolve the root
    // without creating the standard folders.
    if (auto ensured = ensure_vault_dirs(*root); !ensured)
        return ensured.error();
    return root;
}

// The root and the file that rel names below it, by the vault path rule.
struct FileInVault {
    std::filesystem::path root;
    std::filesystem::path file;
};

Result<FileInVault> file_in_vault(App& app, std::string const& rel)
{
    auto root = resolve_vault_root(app.paths());
    if (!root)
        return root.error();
    auto file = resolve_vault_rel(*root, rel);
    if (!file)
        return file.error();
    return FileInVault { *root, *file };
}

// Removes the folders a delete emptied, upwards, keeping the root and the folders directly in it.
void remove_emptied_parents(std::filesystem::path const& root, std::filesystem::path const& file)
{
    std::error_code error;
    // For notes/a/b/x.md this tries notes/a/b, then notes/a, and stops at notes because its parent
    // is the root.
    for (auto folder = file.parent_path();; folder = folder.parent_path()) {
        auto parent = folder.parent_path();
        if (!std::filesystem::exists(parent, error) || !lies_within(parent, root) || same_vault_path(parent, root))
            return;
        // rmdir refuses a folder that still holds something, so no emptiness check is needed, and
        // the first refusal ends the climb: the folders above cannot be empty either.
        if (::rmdir(folder.c_str()) != 0)
            return;
    }
}

}

Result<Json> vault_root(App& app)
{
    auto root = prepared_root(app);
    if (!root)
        return root.error();
    // A Linux path may hold bytes that are not UTF-8, which JSON text cannot carry.
    return Json(sanitize_utf8(root->string()));
}

Result<Json> vault_read(App& app, std::string const& rel)
{
    auto file = file_in_vault(app, rel);
    if (!file)
        return file.error();
    auto read = read_text_entry(file->root, file->file, rel);
    if (!read)
        return read.error();
    // Null stands for a missing file, so the page can tell it from an empty one, which gives an
    // empty string.
    if (!*read)
        return Json(nullptr);
    return Json(std::move((*read)->text));
}

Result<Json> vault_scan(App& app, std::optional<std::string> const& against)
{
    // Checked before the root is prepared, so a wrong argument fails without creating folders.
    if (against && *against != "vault_index")
        return make_error("invalid args `against` for command `vault_scan`: expected \"vault_index\"");
    auto root = prepared_root(app);
    if (!root)
        return root.error();
    // The answer's shape depends on this argument: an object of three path lists with it, a plain
    // array of entries without it.
    if (against) {
        auto indexed = read_vault_index(app.app_database());
        if (!indexed)
            return indexed.error();
        // Only a file with a row has a time and size to compare.
        auto places = index_places(*indexed);
        auto files = walk_vault_files(*root, [&](std::string_view rel) { return places.contains(rel); });
        if (!files)
            return files.error();
        auto changes = compare_with_index(*files, *indexed, places);
        return Json { { "changed", std::move(changes.changed) }, { "indexed", std::move(changes.indexed) }, { "missing", std::move(changes.missing) } };
    }
    auto files = walk_vault_files(*root);
    if (!files)
        return files.error();
    Json list = Json::array();
    for (auto const& entry : *files)
        list.push_back(to_json(entry));
    return list;
}

Result<Json> vault_write(App& app, std::string const& rel, std::string const& content, std::optional<Json> const& index)
{
    auto root = resolve_vault_root(app.paths());
    if (!root)
        return root.error();
    if (!index) {
        auto written = write_vault_file(*root, rel, content);
        if (!written)
            return written.error();
        return to_json(*written);
    }
    // Parsed before anything is written, so a malformed record leaves the disk as it was.
    auto record = index_record_of(*index);
    if (!record)
        return record.error();
    auto written = write_indexed_vault_file(*root, rel, content, *record, app.app_database());
    if (!written)
        return written.error();
    // The replaced file goes as vault_delete removes it, and its row only once it is gone.
    if (record->replaces && *record->replaces != rel) {
        // Runs after the new file is written, so a failure up to here leaves the old one in place.
        // Writing a file over itself must not get here, or it would delete what was just written.
        // vault_delete accepts a file that is already gone, so repeating a half-finished
        // replacement still reaches the row.
        if (auto removed = vault_delete(app, *record->replaces); !removed)
            return removed.error();
        if (auto forgotten = forget_indexed_file(app.app_database(), *record->replaces); !forgotten)
            return forgotten.error();
    }
    return to_json(*written);
}

Result<std::string> vault_read_entries(App& app, std::vector<std::string> const& rels)
{
    auto root = resolve_vault_root(app.paths());
    if (!root)
        return root.error();
    EntriesAnswer answer;
    // One reader serves the whole batch and keeps the last folder open, so paths grouped by folder
    // cost the fewest opens.
    VaultFileReader reader(*root);
    for (auto const& rel : rels) {
        auto file = resolve_vault_rel(*root, rel);
        // One refused path or failed read fails the whole batch; only a missing file gets an entry
        // of its own, as null.
        if (!file)
            return file.error();
        auto read = read_text_entry(reader, *file, rel);
        if (!read)
            return read.error();
        answer.add(*read);
    }
    return std::move(answer).finish();
}

Result<std::string> vault_read_bytes(App& app, std::string const& rel)
{
    auto file = file_in_vault(app, rel);
    if (!file)
        return file.error();
    std::string bytes;
    // Zero means success, so this body runs only on failure and a partly filled buffer is never
    // returned.
    if (int error = read_vault_file(file->root, file->file, bytes)) {
        // The page's byte reader turns this code into "no file".
        if (error == ENOENT)
            return make_coded_error(NOT_FOUND, "파일이 없습니다: " + rel);
        // Opening a folder read-only succeeds; it is the read that fails with EISDIR.
        if (error == EISDIR)
            return make_coded_error(NOT_A_FILE, "파일 읽기 실패: " + system_text(error));
        return make_error("파일 읽기 실패: " + system_text(error));
    }
    return bytes;
}

Result<Json> vault_delete(App& app, std::string const& rel)
{
    auto file = file_in_vault(app, rel);
    if (!file)
        return file.error();
    VaultPlace place;
    int error = open_vault_place(file->root, file->file, CreateFolders::No, place);
    // Runs only if the place was opened, so the first error is the one kept. With flag 0 a link is
    // removed itself, not its target, and a folder is refused.
    if (!error && ::unlinkat(place.folder.get(), place.name.c_str(), 0) != 0)
        error = errno;
    // The file is already gone, which is what was asked for, so deleting twice succeeds. The
    // parent folders are not tidied in this case.
    if (error == ENOENT)
        return Json(nullptr);
    if (error)
        return make_error("파일 삭제 실패(" + rel + "): " + system_text(error));
    remove_emptied_parents(file->root, file->file);
    return Json(nullptr);
}

Result<Json> vault_delete_dir(App& app, std::string const& rel)
{
    auto folder = file_in_vault(app, rel);
    if (!folder)
        return folder.error();
    VaultPlace place;
    int error = open_vault_place(folder->root, folder->file, CreateFolders::No, place);
    if (!error)
        error = remove_folder_tree(place.folder.get(), place.name);
    // remove_folder_tree already turns a missing folder into 0, so ENOENT here comes from opening
    // the place. Unlike vault_delete, this leaves emptied parent folders standing.
    if (error && error != ENOENT)
        return make_error("폴더 삭제 실패(" + rel + "): " + system_text(error));
    return Json(nullptr);
}

Result<Json> vault_rename(App& app, std::string const& from, std::string const& to)
{
    auto root = resolve_vault_root(app.paths());
    if (!root)
        return root.error();
    auto source = resolve_vault_rel(*root, from);
    if (!source)
        return source.error();
    auto target = resolve_vault_rel(*root, to);
    if (!target)
        return target.error();
    // Both paths are resolved by now, so a refused one creates no folders. The target's parents
    // must exist before the rename, which does not make them.
    VaultPlace target_place;
    if (auto created = open_parent_folders(*root, *target, target_place); !created)
        return created.error();
    VaultPlace source_place;
    int error = open_vault_place(*root, *source, CreateFolders::No, source_place);
    // Moves the entry in one step between the two open folders. A file already at the target is
    // replaced without a question.
    if (!error && ::renameat(source_place.folder.get(), source_place.name.c_str(), target_place.folder.get(), target_place.name.c_str()) != 0)
        error = errno;
    if (error)
        return make_error("이동 실패(" + from + " → " + to + "): " + system_text(error));
    // Both folders changed; make the move durable in each.
    ::fsync(target_place.folder.get());
    ::fsync(source_place.folder.get());
    return Json(nullptr);
}

Result<Json> vault_prune_empty_dirs(App& app)
{
    auto root = resolve_vault_root(app.paths());
    if (!root)
        return root.error();
    // Starts at notes, so the other folders in the root are not pruned and notes itself stays. The
    // answer is the number removed, 0 if notes cannot be opened.
    return Json(remove_empty_dirs_recursive(*root / "notes"));
}

Result<Json> vault_open_folder(App& app)
{
    auto root = resolve_vault_root(app.paths());
    if (!root)
        return root.error();
    if (auto opened = open_with_system(root->string()); !opened)
        return make_error("폴더 열기 실패: " + opened.error().message);
    return Json(nullptr);
}

}
