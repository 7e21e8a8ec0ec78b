#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "host/credential/keyring.h"
#include "host/result.h"

namespace orvane {

// The 32-byte key under which the page encrypts its secret settings, created on first use. It lives
// in the keyring when one answers, otherwise in a 0600 file of the configuration folder, and stays
// where it was created: a keyring that stops answering later is an error, never a reason to make
// a second key that could not read what the first one encrypted. The key is never logged.
class CredentialStore {
public:
    CredentialStore(std::filesystem::path config_dir, std::unique_ptr<Keyring> keyring);

    // The key as standard base64 (44 characters).
    Result<std::string> store_key();

    std::filesystem::path key_file() const { return m_config_dir / "credential-store.key"; }
    // Present once the key was given to the keyring.
    std::filesystem::path keyring_marker() const { return m_config_dir / "credential-store.location"; }

private:
    Result<std::string> load_key();
    Result<std::string> from_keyring(bool known_there);
    Result<std::string> create_in_file();
    Result<void> mark_keyring();

    std::filesystem::path m_config_dir;
    std::unique_ptr<Keyring> m_keyring;
    std::mutex m_mutex;
    std::optional<std::string> m_key;
};

// Whether the text is the base64 form of exactly 32 bytes.
bool is_store_key(std::string const& text);

}
