// The asset protocol's scope check and the embedded page lookup: neither crashes, and the scope
// answers files of the allowed folder only.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

#include "host/asset_scope.h"
#include "host/assets/asset_lookup.h"
#include "host/url_codec.h"

namespace {

// An allowed folder with a file, a link out of it and a secret beside it, made once per process.
struct Fixture {
    std::filesystem::path base;
    std::filesystem::path allowed;
    orvane::AssetScope scope;
    orvane::AssetLookup lookup { orvane::embedded_assets(), orvane::ContentSecurityPolicy { { "default-src", "'self'" } } };

    Fixture()
    {
        base = std::filesystem::temp_directory_path() / ("orvane-fuzz-" + std::to_string(::getpid()));
        allowed = base / "vault" / "attachments";
        std::filesystem::create_directories(allowed / "2026-12");
        std::filesystem::create_directories(base / "outside");
        std::ofstream(allowed / "2026-12" / "0123456789abcdef.png") << "picture";
        std::ofstream(base / "vault" / "secret.md") << "secret";
        std::ofstream(base / "outside" / "secret.md") << "secret";
        std::error_code ignored;
        std::filesystem::create_symlink(base / "outside", allowed / "out", ignored);
        if (!scope.allow_directory_recursive(allowed))
            std::abort();
    }
    ~Fixture()
    {
        std::error_code ignored;
        std::filesystem::remove_all(base, ignored);
    }
};

}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    static Fixture fixture;
    std::string_view input(reinterpret_cast<char const*>(data), size);

    auto served = fixture.lookup.serve(input);
    if (served.key.empty() || served.content_type.empty())
        std::abort();

    // Inputs name paths below the fixture, so the scope check meets the files made for it.
    auto requested = fixture.base.string() + "/" + orvane::percent_decode(input);
    auto resolved = fixture.scope.resolve(requested);
    if (resolved) {
        auto inside = std::filesystem::canonical(fixture.allowed).string() + "/";
        if (!resolved->string().starts_with(inside))
            std::abort();
    }
    return 0;
}
