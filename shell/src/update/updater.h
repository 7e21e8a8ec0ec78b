#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "host/result.h"
#include "update/minisign.h"
#include "update/release_date.h"
#include "update/semantic_version.h"

namespace orvane::update {

// What the self-update plugin is built from.
struct UpdaterConfig {
    std::string public_key; // base64 of a minisign public-key file
    std::string current_version;
    std::filesystem::path executable; // the file an install replaces
};

// A release newer than the running program.
struct Release {
    std::string version;
    std::optional<ReleaseDate> date;
    std::optional<std::string> notes;
    std::string url;
    std::string signature;
};

// The self-update plugin bound to one endpoint.
class Updater {
public:
    // Fails with the plugin's text for an endpoint that is not https or a configuration it cannot use.
    static Result<Updater> build(UpdaterConfig config, std::string endpoint);

    // No release when the server answers 204 or offers nothing newer.
    Result<std::optional<Release>> check() const;

    // Called for each piece of the package body: its length and the declared Content-Length.
    using ChunkCallback = std::function<void(size_t length, std::optional<uint64_t> content_length)>;

    // Downloads the whole package, verifies it against the release's signature and only then
    // replaces the executable.
    Result<void> download_and_install(Release const& release, ChunkCallback const& on_chunk,
        std::function<void()> const& on_finish) const;

private:
    Updater(UpdaterConfig config, std::string endpoint, MinisignPublicKey key, SemanticVersion current)
        : m_config(std::move(config))
        , m_endpoint(std::move(endpoint))
        , m_key(key)
        , m_current(std::move(current))
    {
    }

    UpdaterConfig m_config;
    std::string m_endpoint;
    MinisignPublicKey m_key;
    SemanticVersion m_current;
};

// Cleans and checks the page's base address, then builds the updater for its update endpoint.
Result<Updater> build_updater_for_base(UpdaterConfig const& config, std::string const& base);

}
