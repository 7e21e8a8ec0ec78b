/*
 * Checks where the key that encrypts stored secrets is kept: in the keyring when one answers,
 * otherwise in a private file in the config folder. The fixture makes a new store for every call,
 * as separate runs of the program would, while the folder and the fake keyring's state live on in
 * the test, which can change and inspect them in between. The last test goes through the
 * registered plugin command with no Secret Service in reach.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "host/credential/credential_store.h"
#include "host/plugins/credential_store_plugin.h"
#include "support/scoped_environment.h"
#include "support/temp_app.h"

namespace orvane {
namespace {

using orvane::testing::read_file;
using orvane::testing::TempApp;
using orvane::testing::TempFolder;
using orvane::testing::write_file;

// A keyring in memory that can be made to stop answering.
class FakeKeyring final : public Keyring {
public:
    // Held by the test as well, since the store takes ownership of the keyring object. Clearing
    // answers fails both calls, clearing stores fails only store(), and stored counts the writes
    // that succeeded.
    struct State {
        bool answers { true };
        bool stores { true };
        std::optional<std::string> secret;
        int stored { 0 };
    };
    explicit FakeKeyring(std::shared_ptr<State> state)
        : m_state(std::move(state))
    {
    }
    // An empty optional means that the keyring answered and has no secret; an error means that it
    // did not answer. The tests below expect different behaviour for the two.
    Result<std::optional<std::string>> lookup() override
    {
        if (!m_state->answers)
            return make_error("no Secret Service");
        return m_state->secret;
    }
    Result<void> store(std::string const& secret) override
    {
        if (!m_state->answers || !m_state->stores)
            return make_error("refused");
        m_state->secret = secret;
        ++m_state->stored;
        return {};
    }

private:
    std::shared_ptr<State> m_state;
};

class CredentialStoreTest : public ::testing::Test {
protected:
    CredentialStore store() { return CredentialStore(m_folder.path() / "config", std::make_unique<FakeKeyring>(m_keyring)); }
    std::filesystem::path key_file() { return store().key_file(); }

    TempFolder m_folder;
    std::shared_ptr<FakeKeyring::State> m_keyring = std::make_shared<FakeKeyring::State>();
};

TEST_F(CredentialStoreTest, CreatesTheKeyInTheKeyringOnceAndFindsItAgain)
{
    auto first = store().store_key();
    ASSERT_TRUE(first) << first.error().message;
    EXPECT_TRUE(is_store_key(*first));
    EXPECT_EQ(m_keyring->secret, *first);
    EXPECT_FALSE(std::filesystem::exists(key_file()));

    auto again = store().store_key();
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *first);
    // One write after two calls: the second call found the key and did not store it again.
    EXPECT_EQ(m_keyring->stored, 1);
}

TEST_F(CredentialStoreTest, FallsBackToAPrivateFileWithoutAKeyring)
{
    m_keyring->answers = false;
    auto first = store().store_key();
    ASSERT_TRUE(first) << first.error().message;
    EXPECT_EQ(read_file(key_file()), *first);
    struct stat status;
    ASSERT_EQ(::stat(key_file().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    // A keyring that appears later does not replace the key the secrets were encrypted with.
    m_keyring->answers = true;
    EXPECT_EQ(*store().store_key(), *first);
    // The key from the file is not copied into the keyring either.
    EXPECT_FALSE(m_keyring->secret);
}

// Here the key is already in the keyring when it falls silent. Falling back to a file, as in the
// test above, would create a second key, and secrets encrypted with the first could not be read
// with it.
TEST_F(CredentialStoreTest, AKeyringThatStopsAnsweringIsAnErrorNotANewKey)
{
    ASSERT_TRUE(store().store_key());
    m_keyring->answers = false;
    auto key = store().store_key();
    ASSERT_FALSE(key);
    EXPECT_TRUE(key.error().message.starts_with("자격 증명 저장소에 연결할 수 없습니다: ")) << key.error().message;
    EXPECT_FALSE(std::filesystem::exists(key_file()));
}

TEST_F(CredentialStoreTest, ADamagedKeyFileIsReportedAndKept)
{
    write_file(key_file(), "not a key");
    auto key = store().store_key();
    ASSERT_FALSE(key);
    EXPECT_TRUE(key.error().message.starts_with("설정 저장 키 파일이 손상되었습니다"));
    // A new key written over the file would destroy what is left of the old one, so the error has
    // to leave the content alone.
    EXPECT_EQ(read_file(key_file()), "not a key");
}

TEST(CredentialStorePlugin, AnswersTheSameKeyFromTheFileWhenNoSecretServiceAnswers)
{
    // No session bus at this address, so libsecret cannot answer.
    orvane::testing::ScopedEnvironment no_bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orvane-test-bus");
    TempApp temp;
    std::vector<std::string> answers;
    // Each round fills a new registry but uses the same app folders, so equal answers show that
    // the key was kept and not created twice.
    for (int run = 0; run < 2; ++run) {
        PluginRegistry plugins;
        register_credential_store_plugin(plugins, temp.app());
        auto const* entry = plugins.find(STORE_KEY_COMMAND);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->runs, Runs::Blocking);
        CommandAnswer answer;
        // The responder writes to a local variable by reference and the answer is read right after
        // the call, so the handler has to respond before it returns.
        entry->handler(CommandRequest {}, Responder([&](CommandAnswer given) { answer = std::move(given); }), CommandScope {});
        ASSERT_EQ(answer.kind, CommandAnswer::Kind::Json) << answer.body;
        answers.push_back(Json::parse(answer.body).get<std::string>());
    }
    EXPECT_TRUE(is_store_key(answers[0]));
    EXPECT_EQ(answers[1], answers[0]);
    // The command answers with a JSON string, parsed above; the file holds the bare key without
    // quotes.
    EXPECT_EQ(read_file(temp.config_dir() / "credential-store.key"), answers[0]);
}

}
}
