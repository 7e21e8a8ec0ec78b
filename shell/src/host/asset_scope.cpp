#include "host/asset_scope.h"

#include <system_error>

namespace orvane {

namespace {

// Compares whole components, so "/a/bc" is not inside "/a/b".
bool is_inside(std::filesystem::path const& file, std::filesystem::path const& folder)
{
    auto f = file.begin();
    for (auto d = folder.begin(); d != folder.end(); ++d, ++f) {
        if (d->empty())
            continue;
        if (f == file.end() || *f != *d)
            return false;
    }
    return f != file.end();
}

}

Result<void> AssetScope::allow_pattern(std::string const& pattern, std::filesystem::path const& app_data_dir)
{
    std::string const suffix = "/**";
    if (pattern.size() <= suffix.size() || pattern.compare(pattern.size() - suffix.size(), suffix.size(), suffix) != 0)
        return make_error("unsupported asset scope pattern: " + pattern);
    std::string folder = pattern.substr(0, pattern.size() - suffix.size());
    std::string const variable = "$APPDATA";
    if (folder.rfind(variable, 0) == 0)
        folder = app_data_dir.string() + folder.substr(variable.size());
    return allow_directory_recursive(folder);
}

Result<void> AssetScope::allow_directory_recursive(std::filesystem::path const& folder)
{
    if (!folder.is_absolute())
        return make_error("asset scope folder must be absolute: " + folder.string());
    std::error_code error;
    // The folder may not exist yet; canonicalise what exists so links in its parents compare equal.
    auto canonical = std::filesystem::weakly_canonical(folder, error);
    if (error)
        return make_error(error.message());
    std::lock_guard lock(m_mutex);
    m_folders.push_back(canonical.lexically_normal());
    return {};
}

Result<std::filesystem::path> AssetScope::resolve(std::filesystem::path const& requested) const
{
    if (!requested.is_absolute())
        return make_error("not an absolute path");
    // The system would stop reading at a NUL, so the path checked would not be the path asked for.
    if (requested.native().find('\0') != std::string::npos)
        return make_error("no such file");
    std::error_code error;
    // Resolves "..", "." and every symbolic link, so a link inside the folder cannot lead out of it.
    auto canonical = std::filesystem::canonical(requested, error);
    if (error || !std::filesystem::is_regular_file(canonical, error))
        return make_error("no such file");
    std::lock_guard lock(m_mutex);
    for (auto const& folder : m_folders) {
        // An allowed folder may be created after it was allowed; compare against its current form too.
        std::error_code ignored;
        auto now = std::filesystem::weakly_canonical(folder, ignored);
        if (is_inside(canonical, folder) || (!ignored && is_inside(canonical, now)))
            return canonical;
    }
    return make_error("outside the asset scope");
}

}
