/*
 * Creates a random signing key with libsodium and writes its public key and signatures as minisign
 * texts. The key id goes into both, which is how a verifier matches a signature to a key. Signing
 * happens twice: once over the data or its digest, and once over that signature together with the
 * trusted comment.
 */
#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

#include <sodium.h>

namespace orvane::testing {

// A minisign key pair made by the test, signing the way the minisign tool does.
class MinisignSigner {
public:
    MinisignSigner()
    {
        // A repeated sodium_init() returns 1, so only a negative result is a failure and many
        // signers can exist in one process.
        if (sodium_init() < 0)
            throw std::runtime_error("libsodium did not start");
        crypto_sign_keypair(m_public.data(), m_secret.data());
        randombytes_buf(m_key_id.data(), m_key_id.size());
    }

    // The configuration form: base64 of the whole public-key file.
    std::string public_key_setting() const
    {
        // The raw key is 2 + 8 + 32 = 42 bytes: algorithm tag, key id, public key. It is encoded
        // once as a line of the file, then again with the whole file.
        std::string raw = "Ed" + bytes(m_key_id) + bytes(m_public);
        return base64("untrusted comment: minisign public key\n" + base64(raw) + "\n");
    }

    // Base64 of the whole signature file, as an update server hands it out.
    std::string sign(std::string_view data, bool prehashed = true, std::string const& trusted_comment = "timestamp:1\tfile:orvane") const
    {
        std::array<unsigned char, crypto_generichash_BYTES_MAX> digest {};
        auto const* message = reinterpret_cast<unsigned char const*>(data.data());
        size_t length = data.size();
        // In prehashed mode the 64-byte BLAKE2b digest is signed in place of the data, and the tag
        // below becomes "ED" instead of "Ed" so a verifier knows which one to check.
        if (prehashed) {
            crypto_generichash(digest.data(), digest.size(), message, length, nullptr, 0);
            message = digest.data();
            length = digest.size();
        }
        std::array<unsigned char, crypto_sign_BYTES> signature {};
        crypto_sign_detached(signature.data(), nullptr, message, length, m_secret.data());
        // The second signature covers the first one plus the comment text, so changing the comment
        // alone makes verification fail.
        std::string signed_comment = bytes(signature) + trusted_comment;
        std::array<unsigned char, crypto_sign_BYTES> global {};
        crypto_sign_detached(global.data(), nullptr, reinterpret_cast<unsigned char const*>(signed_comment.data()),
            signed_comment.size(), m_secret.data());
        std::string raw = std::string(prehashed ? "ED" : "Ed") + bytes(m_key_id) + bytes(signature);
        return base64("untrusted comment: signature from minisign secret key\n" + base64(raw) + "\ntrusted comment: "
            + trusted_comment + "\n" + base64(bytes(global)) + "\n");
    }

    // The same key with another key id, as a release signed by a different key claims.
    void change_key_id() { m_key_id[0] ^= 0xFF; }

private:
    template<size_t N>
    static std::string bytes(std::array<unsigned char, N> const& data)
    {
        return std::string(reinterpret_cast<char const*>(data.data()), N);
    }

    static std::string base64(std::string const& data)
    {
        std::string text(sodium_base64_ENCODED_LEN(data.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
        sodium_bin2base64(text.data(), text.size(), reinterpret_cast<unsigned char const*>(data.data()), data.size(),
            sodium_base64_VARIANT_ORIGINAL);
        // The encoded length counts a terminating zero, which is dropped here: 3 bytes need a
        // buffer of 5 and give 4 characters.
        text.resize(text.size() - 1);
        return text;
    }

    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> m_public {};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> m_secret {};
    std::array<unsigned char, 8> m_key_id {};
};

}
