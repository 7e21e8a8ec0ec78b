/*
 * Trims a server address and builds the update query from it; the base must be cleaned first,
 * because the appended path brings its own leading slash.
 */
#include "update/update_endpoint.h"

#include "host/unicode_text.h"

namespace orvane::update {

std::string clean_base(std::string_view base)
{
    auto trimmed = trim_white_space(base);
    while (!trimmed.empty() && trimmed.back() == '/')
        trimmed.remove_suffix(1);
    return std::string(trimmed);
}

std::string update_endpoint(std::string const& clean_base)
{
    return clean_base + "/api/updater/latest?target=" + UPDATE_TARGET + "&arch=" + UPDATE_ARCH;
}

}
