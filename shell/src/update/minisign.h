#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/result.h"

namespace orvane::update {

struct MinisignPublicKey {
    std::array<uint8_t, 8> key_id {};
    std::array<uint8_t, 32> key {};
};

// The key as the configuration holds it: the base64 text of a whole minisign public-key file
// ("untrusted comment: ..." and the key line).
Result<MinisignPublicKey> parse_minisign_public_key(std::string_view base64_key_file);

// Checks the data against the base64 text of a whole minisign signature file, its trusted comment
// included. Both the prehashed ("ED") and the legacy ("Ed") form are accepted.
Result<void> verify_minisign(std::string_view data, std::string_view base64_signature_file, MinisignPublicKey const& key);

// The key id as minisign prints it: sixteen upper-case hex digits.
std::string key_id_text(std::array<uint8_t, 8> const& key_id);

}
