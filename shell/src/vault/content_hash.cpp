/*
 * Hashes the bytes in one OpenSSL call and writes each digest byte as two hex digits.
 */
#include "vault/content_hash.h"

#include <openssl/sha.h>

namespace orvane::vault {

std::string sha256_hex(std::string_view bytes)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size(), digest);
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string hex(2 * SHA256_DIGEST_LENGTH, '0');
    for (size_t i = 0; i < SHA256_DIGEST_LENGTH; ++i) {
        // High half first: 0xAF becomes "af".
        hex[2 * i] = DIGITS[digest[i] >> 4];
        hex[2 * i + 1] = DIGITS[digest[i] & 0x0f];
    }
    return hex;
}

}
