/*
 * Keeps one secret in the desktop's Secret Service through libsecret's synchronous calls, which
 * block the calling thread until the service replies. Lookup and store pass the same schema and
 * purpose attribute, so both address the same item.
 */
#include "host/credential/secret_service_keyring.h"

#include <memory>

#include <libsecret/secret.h>

#include "host/glib_handles.h"

namespace orvane {

namespace {

constexpr char const* PURPOSE = "settings-store-key";

SecretSchema const* store_key_schema()
{
    static SecretSchema const schema = {
        "com.lumora.orvanenote.StoreKey",
        SECRET_SCHEMA_NONE,
        { { "purpose", SECRET_SCHEMA_ATTRIBUTE_STRING }, { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING } },
    };
    return &schema;
}

// Secrets from libsecret need its own free function, which also wipes the memory.
struct SecretFree {
    void operator()(gchar* secret) const { secret_password_free(secret); }
};
using SecretPtr = std::unique_ptr<gchar, SecretFree>;

}

Result<std::optional<std::string>> SecretServiceKeyring::lookup()
{
    GError* raw_error = nullptr;
    SecretPtr secret(secret_password_lookup_sync(store_key_schema(), nullptr, &raw_error, "purpose", PURPOSE, nullptr));
    GErrorPtr error(raw_error);
    // A null secret can mean failure or absence, so the error has to be checked first.
    if (error)
        return make_error(error->message);
    if (!secret)
        return std::optional<std::string> {};
    return std::optional<std::string> { std::string(secret.get()) };
}

Result<void> SecretServiceKeyring::store(std::string const& secret)
{
    GError* raw_error = nullptr;
    // An item with the same attributes in the collection is updated, not duplicated.
    gboolean stored = secret_password_store_sync(store_key_schema(), SECRET_COLLECTION_DEFAULT, "Orvane Note 설정 저장 키", secret.c_str(),
        nullptr, &raw_error, "purpose", PURPOSE, nullptr);
    GErrorPtr error(raw_error);
    if (error)
        return make_error(error->message);
    if (!stored)
        return make_error("the Secret Service did not store the key");
    return {};
}

}
