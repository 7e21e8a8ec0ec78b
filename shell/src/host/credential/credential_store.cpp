/*
 * Finds or creates the settings key and holds it in memory after the first success. A key file is
 * consulted first; only when it is absent does the keyring get asked, and the marker file then
 * tells whether a silent keyring is an error or merely a reason to create the key file. Calls are
 * serialized by one mutex, held through the file and keyring access, so two first callers cannot
 * create different keys.
 */
#include "host/credential/credential_store.h"

#include <cerrno>
#include <cstring>

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>

#include "host/atomic_write.h"

namespace orvane {

namespace {

constexpr size_t KEY_BYTES = 32;
// Base64 turns each 3 bytes into 4 characters: 32 bytes make 11 groups, the last holding 2 bytes,
// so 44 characters ending in a single "=".
constexpr size_t KEY_TEXT_LENGTH = 44;
constexpr char const* KEYRING_MARK = "secret-service\n";

std::optional<std::string> new_key_text()
{
    unsigned char key[KEY_BYTES];
    if (RAND_bytes(key, sizeof key) != 1)
        return std::nullopt;
    // One extra byte for the terminating NUL that EVP_EncodeBlock writes.
    unsigned char text[KEY_TEXT_LENGTH + 1];
    EVP_EncodeBlock(text, key, sizeof key);
    // A plain memset on a buffer about to go out of scope could be optimized away.
    OPENSSL_cleanse(key, sizeof key);
    return std::string(reinterpret_cast<char*>(text), KEY_TEXT_LENGTH);
}

// 0 with the file's content, or the errno of the failure.
int read_small_file(std::filesystem::path const& file, std::string& content)
{
    FILE* in = std::fopen(file.c_str(), "rbe");
    if (!in)
        return errno;
    char buffer[256];
    size_t length = std::fread(buffer, 1, sizeof buffer, in);
    int error = std::ferror(in) ? EIO : 0;
    std::fclose(in);
    content.assign(buffer, length);
    OPENSSL_cleanse(buffer, sizeof buffer);
    return error;
}

}

bool is_store_key(std::string const& text)
{
    if (text.size() != KEY_TEXT_LENGTH || text[KEY_TEXT_LENGTH - 1] != '=' || text[KEY_TEXT_LENGTH - 2] == '=')
        return false;
    unsigned char decoded[KEY_BYTES + 1];
    // EVP_DecodeBlock counts padding as a decoded zero byte, so 44 characters give 33, not 32;
    // hence the extra byte in the buffer and in the comparison.
    bool valid = EVP_DecodeBlock(decoded, reinterpret_cast<unsigned char const*>(text.data()), static_cast<int>(text.size())) == KEY_BYTES + 1;
    OPENSSL_cleanse(decoded, sizeof decoded);
    return valid;
}

CredentialStore::CredentialStore(std::filesystem::path config_dir, std::unique_ptr<Keyring> keyring)
    : m_config_dir(std::move(config_dir))
    , m_keyring(std::move(keyring))
{
}

Result<std::string> CredentialStore::store_key()
{
    std::lock_guard lock(m_mutex);
    // A failure is not cached, so the next call tries the file and the keyring again.
    if (!m_key) {
        auto loaded = load_key();
        if (!loaded)
            return loaded.error();
        m_key = std::move(*loaded);
    }
    return *m_key;
}

Result<std::string> CredentialStore::load_key()
{
    std::string content;
    int error = read_small_file(key_file(), content);
    if (error == 0) {
        // Trailing white space from a hand edit is harmless; anything else is not our key.
        content.erase(content.find_last_not_of(" \t\r\n") + 1);
        if (!is_store_key(content))
            return make_error("설정 저장 키 파일이 손상되었습니다: " + key_file().string());
        ::chmod(key_file().c_str(), 0600);
        return content;
    }
    // Only a missing file leads on to the keyring. An unreadable one may still hold the key in
    // use, and going on could produce a different one.
    if (error != ENOENT)
        return make_error("설정 저장 키 파일을 읽을 수 없습니다: " + std::string(std::strerror(error)));
    std::error_code ignored;
    return from_keyring(std::filesystem::exists(keyring_marker(), ignored));
}

Result<std::string> CredentialStore::from_keyring(bool known_there)
{
    auto found = m_keyring->lookup();
    if (!found) {
        // With the marker present the key in use is in the keyring, so a new one in a file could
        // not decrypt existing settings.
        if (known_there)
            return make_error("자격 증명 저장소에 연결할 수 없습니다: " + found.error().message);
        return create_in_file();
    }
    if (*found) {
        if (!is_store_key(**found))
            return make_error("자격 증명 저장소의 설정 저장 키가 손상되었습니다");
        // The key is withheld until the marker exists; without it, a later keyring outage would
        // look like a first run and create a second key in the file.
        if (auto marked = mark_keyring(); !marked)
            return marked.error();
        return std::move(**found);
    }
    auto key = new_key_text();
    if (!key)
        return make_error("설정 저장 키를 만들 수 없습니다: no random bytes");
    if (auto stored = m_keyring->store(*key); !stored) {
        if (known_there)
            return make_error("자격 증명 저장소에 저장할 수 없습니다: " + stored.error().message);
        return create_in_file();
    }
    if (auto marked = mark_keyring(); !marked)
        return marked.error();
    return std::move(*key);
}

Result<std::string> CredentialStore::create_in_file()
{
    auto key = new_key_text();
    if (!key)
        return make_error("설정 저장 키를 만들 수 없습니다: no random bytes");
    std::error_code error;
    std::filesystem::create_directories(m_config_dir, error);
    if (error)
        return make_error("설정 저장 키를 만들 수 없습니다: " + error.message());
    AtomicWriteOptions options;
    options.existing = ExistingTarget::Keep;
    options.mode = 0600;
    if (auto failure = write_file_atomically(key_file(), *key, options))
        return make_error("설정 저장 키를 만들 수 없습니다: " + failure->cause);
    return std::move(*key);
}

Result<void> CredentialStore::mark_keyring()
{
    std::error_code error;
    if (std::filesystem::exists(keyring_marker(), error))
        return {};
    std::filesystem::create_directories(m_config_dir, error);
    if (error)
        return make_error("자격 증명 저장소 위치를 기록할 수 없습니다: " + error.message());
    if (auto failure = write_file_atomically(keyring_marker(), KEYRING_MARK))
        return make_error("자격 증명 저장소 위치를 기록할 수 없습니다: " + failure->cause);
    return {};
}

}
