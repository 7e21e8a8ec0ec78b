/*
 * Checks signature verification and public key parsing against keys made afresh in each test. A
 * MinisignSigner signs a package, key_of turns its public half into the parsed form that
 * verify_minisign takes, and with_line damages one line of an otherwise good signature. The last
 * test runs the parser on the key in the compiled configuration instead.
 */
#include <gtest/gtest.h>

#include "host/compiled_config.h"
#include "support/minisign_signer.h"
#include "update/minisign.h"

namespace orvane::update {

namespace {

using testing::MinisignSigner;

// Goes through the setting text, so each test that uses it also exercises the parser. EXPECT is
// used because ASSERT cannot leave a function that returns a value.
MinisignPublicKey key_of(MinisignSigner const& signer)
{
    auto key = parse_minisign_public_key(signer.public_key_setting());
    EXPECT_TRUE(key) << key.error().message;
    return *key;
}

// Base64 of a signature file with one line swapped for another text.
std::string with_line(std::string const& base64_file, size_t index, std::string const& line)
{
    // Decoded bytes are never more than the Base64 characters they came from, so this size is
    // enough; length trims it afterwards.
    std::string file(base64_file.size(), '\0');
    size_t length = 0;
    sodium_base642bin(reinterpret_cast<unsigned char*>(file.data()), file.size(), base64_file.data(), base64_file.size(), nullptr,
        &length, nullptr, sodium_base64_VARIANT_ORIGINAL);
    file.resize(length);
    std::vector<std::string> lines;
    for (size_t start = 0; start < file.size();) {
        auto end = file.find('\n', start);
        lines.push_back(file.substr(start, end - start));
        start = end + 1;
    }
    // Indexes count from 0, and at() throws when the file has fewer lines than the caller assumed.
    lines.at(index) = line;
    std::string joined;
    for (auto const& each : lines)
        joined += each + "\n";
    // The encoded length from libsodium includes a terminating zero, which the resize below takes
    // off again.
    std::string text(sodium_base64_ENCODED_LEN(joined.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), reinterpret_cast<unsigned char const*>(joined.data()), joined.size(),
        sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.size() - 1);
    return text;
}

}

TEST(Minisign, AcceptsPrehashedAndLegacySignatures)
{
    MinisignSigner signer;
    auto key = key_of(signer);
    // The literal is split because E is a hex digit and would otherwise be read as part of the
    // \x7f escape.
    std::string package = "\x7f" "ELF package bytes";
    EXPECT_TRUE(verify_minisign(package, signer.sign(package, true), key));
    EXPECT_TRUE(verify_minisign(package, signer.sign(package, false), key));
}

TEST(Minisign, RefusesWhatTheKeyDidNotSign)
{
    MinisignSigner signer;
    auto key = key_of(signer);
    MinisignSigner stranger;
    std::string package = "package";
    auto good = signer.sign(package);
    // The stranger's key gets the signer's id, so the id comparison passes and only the signature
    // itself can give the mismatch away.
    auto forged = key_of(stranger);
    forged.key_id = key.key_id;
    MinisignSigner renamed;
    auto renamed_key = key_of(renamed);
    // The key was parsed before this change, so later signatures carry an id that renamed_key does
    // not have.
    renamed.change_key_id();

    struct Case {
        char const* name;
        std::string data;
        std::string signature;
        MinisignPublicKey key;
        std::string message_start;
    };
    // Index 2 is the trusted comment, the third line of a minisign file. It has a signature of its
    // own, hence the separate message.
    Case const cases[] = {
        { "changed package", "packagE", good, key, "the update package does not match its signature" },
        { "truncated package", "packag", good, key, "the update package does not match its signature" },
        { "another key with the same id", package, good, forged, "the update package does not match its signature" },
        { "another key id", package, renamed.sign(package), renamed_key, "the update was signed by another key (key id " },
        { "changed trusted comment", package, with_line(good, 2, "trusted comment: timestamp:2"), key,
            "the trusted comment of the update signature does not match" },
        { "not base64", package, "not base64!", key, "the update signature is not base64" },
        { "not a signature file", package, "aGVsbG8K", key, "the update signature is not a minisign signature" },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        auto verified = verify_minisign(test.data, test.signature, test.key);
        ASSERT_FALSE(verified);
        // rfind with position 0 tests for a prefix, as some messages go on with details such as
        // the key id.
        EXPECT_EQ(verified.error().message.rfind(test.message_start, 0), 0u) << verified.error().message;
    }
}

TEST(Minisign, TheShippedKeyIsAMinisignPublicKey)
{
    std::string setting = compiled_config().at("plugins").at("updater").at("pubkey");
    EXPECT_EQ(setting.size(), 152u);
    auto key = parse_minisign_public_key(setting);
    ASSERT_TRUE(key) << key.error().message;
    // The last text is valid Base64 but holds no key, so it gets past decoding and must fail on
    // its content.
    for (auto const* broken : { "", "!!!!", "aGVsbG8K" }) {
        SCOPED_TRACE(broken);
        EXPECT_FALSE(parse_minisign_public_key(broken));
    }
}

}
