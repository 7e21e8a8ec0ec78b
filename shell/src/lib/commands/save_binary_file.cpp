#include "lib/commands/save_binary_file.h"

#include <filesystem>

#include "host/atomic_write.h"
#include "host/base64.h"

namespace orvane::commands {

namespace {

// A link is written through, so it keeps pointing at the saved file; a new file is written as named.
std::filesystem::path write_target(std::filesystem::path const& path)
{
    std::error_code error;
    auto resolved = std::filesystem::canonical(path, error);
    return error ? path : resolved;
}

}

Result<Json> save_binary_file(std::string const& path, std::string const& data_base64)
{
    auto bytes = decode_base64(data_base64);
    if (!bytes)
        return bytes.error();
    if (auto failure = write_file_atomically(write_target(path), *bytes))
        return make_error(failure->cause);
    return Json(nullptr);
}

}
