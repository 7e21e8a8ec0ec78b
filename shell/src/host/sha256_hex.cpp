/*
 * Hashes the bytes in one OpenSSL call and spells each digest byte as two hex digits, high half
 * first.
 */
#include "host/sha256_hex.h"

#include <openssl/evp.h>

namespace orvane {

std::string sha256_hex(std::string_view bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static char const* const HEX = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    // Byte 0xA7, for one, gives "a", then "7".
    for (unsigned int i = 0; i < length; ++i) {
        text.push_back(HEX[digest[i] >> 4]);
        text.push_back(HEX[digest[i] & 15]);
    }
    return text;
}

}
