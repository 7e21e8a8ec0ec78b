/*
 * Parses minisign public keys and checks update packages against them with libsodium. Keys and
 * signatures are wrapped twice: the whole file is base64 text, and so are the binary lines inside
 * it. Verification goes from form to key id to the package's signature and last to the trusted
 * comment, and it succeeds only when every step has passed.
 */
#include "update/minisign.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include <sodium.h>

namespace orvane::update {

namespace {

std::optional<std::string> decode_base64(std::string_view text)
{
    // Decoded base64 is never longer than its text, so this size is enough until the real length
    // is known.
    std::string bytes(text.size(), '\0');
    size_t length = 0;
    char const* end = nullptr;
    // Line breaks within the text are skipped. Decoding can stop early at a foreign character and
    // still report success, so the end position must be the end of the text.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(), "\r\n",
            &length, &end, sodium_base64_VARIANT_ORIGINAL)
            != 0
        || end != text.data() + text.size())
        return std::nullopt;
    bytes.resize(length);
    return bytes;
}

std::vector<std::string_view> lines_of(std::string_view text)
{
    // The views point into the text, which has to outlive them. Empty lines in the middle are
    // kept, so positions stay true, while a final line break adds no line: "a\nb\n" gives two.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return lines;
}

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// A repeated call returns 1 rather than 0, which is success too.
bool ensure_sodium() { return sodium_init() >= 0; }

}

std::string key_id_text(std::array<uint8_t, 8> const& key_id)
{
    std::string text;
    char digits[3];
    // The id is stored low byte first and printed from the high end: the bytes 01 to 08 read
    // 0807060504030201.
    for (size_t i = key_id.size(); i-- > 0;) {
        std::snprintf(digits, sizeof digits, "%02X", key_id[i]);
        text += digits;
    }
    return text;
}

Result<MinisignPublicKey> parse_minisign_public_key(std::string_view base64_key_file)
{
    auto file = decode_base64(base64_key_file);
    if (!file)
        return make_error("the updater public key is not base64");
    auto lines = lines_of(*file);
    if (lines.size() < 2 || !starts_with(lines[0], "untrusted comment:"))
        return make_error("the updater public key is not a minisign public key");
    auto raw = decode_base64(lines[1]);
    // The key line holds a 2-byte algorithm, the 8-byte key id and the 32-byte key, 42 bytes in
    // all. The fixed length makes the copies below stay in range.
    if (!raw || raw->size() != 2 + 8 + 32 || raw->substr(0, 2) != "Ed")
        return make_error("the updater public key is not a minisign Ed25519 key");
    MinisignPublicKey key;
    std::copy(raw->begin() + 2, raw->begin() + 10, key.key_id.begin());
    std::copy(raw->begin() + 10, raw->end(), key.key.begin());
    return key;
}

Result<void> verify_minisign(std::string_view data, std::string_view base64_signature_file, MinisignPublicKey const& key)
{
    if (!ensure_sodium())
        return make_error("the signature library could not start");
    auto file = decode_base64(base64_signature_file);
    if (!file)
        return make_error("the update signature is not base64");
    auto lines = lines_of(*file);
    constexpr std::string_view TRUSTED = "trusted comment: ";
    // Four lines are needed: a comment, the signature, the trusted comment and the global
    // signature over the last two.
    if (lines.size() < 4 || !starts_with(lines[0], "untrusted comment:") || !starts_with(lines[2], TRUSTED))
        return make_error("the update signature is not a minisign signature");
    auto signature = decode_base64(lines[1]);
    auto global = decode_base64(lines[3]);
    if (!signature || signature->size() != 2 + 8 + 64 || !global || global->size() != 64)
        return make_error("the update signature is not a minisign signature");
    auto algorithm = signature->substr(0, 2);
    if (algorithm != "ED" && algorithm != "Ed")
        return make_error("the update signature uses an unknown algorithm");
    std::array<uint8_t, 8> key_id {};
    std::copy(signature->begin() + 2, signature->begin() + 10, key_id.begin());
    // This comparison gives a clearer error for a wrong key. The id is not covered by the
    // signature, so a match proves nothing until the checks below pass.
    if (key_id != key.key_id)
        return make_error("the update was signed by another key (key id " + key_id_text(key_id) + ", expected " + key_id_text(key.key_id) + ")");

    auto const* signature_bytes = reinterpret_cast<unsigned char const*>(signature->data() + 10);
    std::array<unsigned char, crypto_generichash_BYTES_MAX> digest {};
    auto const* message = reinterpret_cast<unsigned char const*>(data.data());
    size_t message_length = data.size();
    // The prehashed form signs the 64-byte BLAKE2b digest instead of the data. The digest is
    // declared outside this block because message points into it during the check.
    if (algorithm == "ED") {
        crypto_generichash(digest.data(), digest.size(), message, message_length, nullptr, 0);
        message = digest.data();
        message_length = digest.size();
    }
    if (crypto_sign_verify_detached(signature_bytes, message, message_length, key.key.data()) != 0)
        return make_error("the update package does not match its signature");

    // The trusted comment is signed together with the signature, so it cannot be swapped either.
    std::string signed_comment(signature->substr(10));
    // The signed bytes are the 64 signature bytes followed by the comment's text. Its prefix is
    // not signed, and lines_of() has already removed the line ending; leaving either in would make
    // a valid signature fail.
    signed_comment += lines[2].substr(TRUSTED.size());
    if (crypto_sign_verify_detached(reinterpret_cast<unsigned char const*>(global->data()),
            reinterpret_cast<unsigned char const*>(signed_comment.data()), signed_comment.size(), key.key.data())
        != 0)
        return make_error("the trusted comment of the update signature does not match");
    return {};
}

}
