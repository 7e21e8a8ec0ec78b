#include <cerrno>
#include <cstdio>

#include <unistd.h>

#include "host/opener.h"
#include "host/url_codec.h"
#include "vault/file_read.h"
#include "vault/folder_removal.h"
#include "vault/system_text.h"
#include "vault/vault_commands.h"
#include "vault/vault_entry.h"
#include "vault/vault_location.h"
#include "vault/vault_path.h"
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
    if (auto ensured = ensure_vault_dirs(*root); !ensured)
        return ensured.error();
    return root;
}

Result<std::filesystem::path> file_in_vault(App& app, std::string const& rel)
{
    auto root = resolve_vault_root(app.paths());
    if (!root)
        return root.error();
    return resolve_vault_rel(*root, rel);
}

// Removes the folders a delete emptied, upwards, keeping the root and the folders directly in it.
void remove_emptied_parents(std::filesystem::path const& root, std::filesystem::path const& file)
{
    std::error_code error;
    for (auto folder = file.parent_path();; folder = folder.parent_path()) {
        auto parent = folder.parent_path();
        if (!std::filesystem::exists(parent, error) || !lies_within(parent, root) || same_vault_path(parent, root))
            return;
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
    return Json(sanitize_utf8(root->string()));
}

Result<Json> vault_read(App& app, std::string const& rel)
{
    auto file = file_in_vault(app, rel);
    if (!file)
        return file.error();
    auto read = read_text_entry(*file, rel);
    if (!read)
        return read.error();
    if (!*read)
        return Json(nullptr);
    return Json(std::move((*read)->text));
}

Result<Json> vault_scan(App& app)
{
    auto root = prepared_root(app);
    if (!root)
        return root.error();
    auto files = walk_vault_files(*root);
    if (!files)
        return files.error();
    Json list = Json::array();
    for (auto const& entry : *files)
        list.push_back(to_json(entry));
    return list;
}

Result<Json> vault_write(App& app, std::string const& rel, std::string const& content)
{
    auto root = resolve_vault_root(app.paths());
    if (!root)
        return root.error();
    auto written = write_vault_file(*root, rel, content);
    if (!written)
        return written.error();
    return to_json(*written);
}

Result<Json> vault_read_entries(App& app, std::vector<std::string> const& rels)
{
    auto root = resolve_vault_root(app.paths());
    if (!root)
        return root.error();
    Json list = Json::array();
    for (auto const& rel : rels) {
        auto file = resolve_vault_rel(*root, rel);
        if (!file)
            return file.error();
        auto read = read_text_entry(*file, rel);
        if (!read)
            return read.error();
        list.push_back(*read ? to_json(**read) : Json(nullptr));
    }
    return list;
}

Result<std::string> vault_read_bytes(App& app, std::string const& rel)
{
    auto file = file_in_vault(app, rel);
    if (!file)
        return file.error();
    std::string bytes;
    if (int error = read_whole_file(*file, bytes)) {
        // The page's byte reader recognises this text and turns it into "no file".
        if (error == ENOENT)
            return make_error("파일이 없습니다: " + rel);
        return make_error("파일 읽기 실패: " + system_text(error));
    }
    return bytes;
}

Result<Json> vault_delete(App& app, std::string const& rel)
{
    auto root = resolve_vault_root(app.paths());
    if (!root)
        return root.error();
    auto file = resolve_vault_rel(*root, rel);
    if (!file)
        return file.error();
    if (::unlink(file->c_str()) != 0) {
        if (errno == ENOENT)
            return Json(nullptr);
        return make_error("파일 삭제 실패(" + rel + "): " + system_text(errno));
    }
    remove_emptied_parents(*root, *file);
    return Json(nullptr);
}

Result<Json> vault_delete_dir(App& app, std::string const& rel)
{
    auto folder = file_in_vault(app, rel);
    if (!folder)
        return folder.error();
    if (int error = remove_folder_tree(*folder))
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
    if (auto created = create_parent_folders(*target); !created)
        return created.error();
    if (std::rename(source->c_str(), target->c_str()) != 0)
        return make_error("이동 실패(" + from + " → " + to + "): " + system_text(errno));
    return Json(nullptr);
}

Result<Json> vault_prune_empty_dirs(App& app)
{
    auto root = resolve_vault_root(app.paths());
    if (!root)
        return root.error();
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
