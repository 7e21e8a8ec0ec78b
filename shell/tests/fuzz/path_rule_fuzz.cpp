// The vault path rule: whatever it accepts names a place inside the root.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "vault/vault_path.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::filesystem::path const root = "/vault/root";
    std::string rel(reinterpret_cast<char const*>(data), size);
    auto resolved = orvane::vault::resolve_vault_rel(root, rel);
    if (!resolved)
        return 0;
    auto const& text = resolved->native();
    // The slash after root matters: it rules out both the root itself and a sibling such as
    // /vault/rootless.
    if (!text.starts_with("/vault/root/") || text.find('\0') != std::string::npos || text.find('\\') != std::string::npos)
        std::abort();
    // The prefix test alone would pass /vault/root/../x; here its first part is "..". A trailing
    // slash shows up as an empty part.
    for (auto const& part : resolved->lexically_relative(root)) {
        if (part == ".." || part == "." || part.empty())
            std::abort();
    }
    return 0;
}
