#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "lib/dispatcher.h"
#include "support/command_client.h"
#include "support/json_keys.h"

namespace orvane {

namespace {

using testing::CommandClient;
using testing::keys_of;

enum class Kind { Text, TextList };

struct Argument {
    char const* key;
    Kind kind { Kind::Text };
};

struct Shape {
    char const* name;
    std::vector<Argument> arguments; // the page arguments in the order the command takes them
    bool asynchronous { false };
};

// The page's view of the command surface, written out independently of the dispatcher's table.
std::vector<Shape> const COMMANDS = {
    { "vault_root", {} },
    { "vault_read", { { "rel" } } },
    { "vault_scan", {} },
    { "vault_write", { { "rel" }, { "content" } } },
    { "vault_rename", { { "from" }, { "to" } } },
    { "vault_delete", { { "rel" } } },
    { "vault_delete_dir", { { "rel" } } },
    { "vault_read_entries", { { "rels", Kind::TextList } } },
    { "vault_read_bytes", { { "rel" } } },
    { "vault_inspect_path", { { "path" } } },
    { "vault_location_info", {} },
    { "vault_change_location", { { "path" }, { "mode" } } },
    { "vault_reset_pending", {} },
    { "database_rebuild_notice", {} },
    { "vault_clear_reset_flag", {} },
    { "vault_migrate_attachments", {} },
    { "vault_prune_empty_dirs", {} },
    { "vault_open_folder", {} },
    { "save_attachment", {} }, // reads its own payload
    { "save_binary_file", { { "path" }, { "dataBase64" } } },
    { "widget_update", { { "json" } } },
    { "print_webview", {} },
    { "oauth_loopback_start", { { "state" } } },
    { "git_report_commits", { { "url" }, { "authorEmail" }, { "sinceIso" }, { "untilIso" } }, true },
    { "stt_rt_start", { { "apiKey" }, { "model" } }, true },
    { "stt_rt_stop", {} },
    { "net_diagnose", { { "url" } }, true },
    { "update_check", { { "base" } }, true },
    { "update_install", { { "base" } }, true },
    { "update_restart", {} },
    { "save_gallery_image", { { "data_base64" }, { "file_name" } }, true },
};

std::string invalid_args(std::string const& key, std::string const& command, std::string const& reason)
{
    return "invalid args `" + key + "` for command `" + command + "`: " + reason;
}

std::string missing(std::string const& key, std::string const& command)
{
    return invalid_args(key, command, "command " + command + " missing required key " + key);
}

Json valid_value(Kind kind) { return kind == Kind::Text ? Json("value") : Json::array({ "a", "b" }); }

// The payload whose first `count` arguments are well formed.
Json leading_arguments(Shape const& shape, size_t count)
{
    Json payload = Json::object();
    for (size_t i = 0; i < count; ++i)
        payload[shape.arguments[i].key] = valid_value(shape.arguments[i].kind);
    return payload;
}

void expect_error(CommandAnswer const& answer, std::string const& message)
{
    EXPECT_EQ(answer.kind, CommandAnswer::Kind::Error);
    EXPECT_EQ(answer.body, message);
}

}

TEST(DispatcherNames, KnowsExactlyTheThirtyOneNames)
{
    ASSERT_EQ(COMMANDS.size(), 31u);
    for (auto const& shape : COMMANDS)
        EXPECT_TRUE(is_own_command(shape.name)) << shape.name;

    std::vector<std::string> const near_misses = { "Vault_root", "VAULT_ROOT", " vault_root", "vault_root ", "vault_roo",
        "vault_roots", "plugin:vault_root", "vault-root", "", std::string("vault_root\0", 11) };
    for (auto const& near_miss : near_misses)
        EXPECT_FALSE(is_own_command(near_miss)) << near_miss;
}

TEST(DispatcherNames, UnknownNameIsLeftToTheBridgeUnanswered)
{
    CommandClient client;
    bool handled = true;
    auto answer = client.send("Vault_root", Json::object(), &handled);
    EXPECT_FALSE(handled);
    // A refused call's responder is dropped, so its promise breaks instead of settling.
    EXPECT_THROW(answer.get(), std::future_error);
}

TEST(DispatcherArguments, MissingAndMistypedArgumentsAreReportedInDeclaredOrder)
{
    CommandClient client;
    for (auto const& shape : COMMANDS) {
        for (size_t i = 0; i < shape.arguments.size(); ++i) {
            auto const& argument = shape.arguments[i];
            SCOPED_TRACE(std::string(shape.name) + " argument " + argument.key);

            // The later arguments are missing too, yet only the first missing one is named.
            expect_error(client.call(shape.name, leading_arguments(shape, i)), missing(argument.key, shape.name));

            Json mistyped = leading_arguments(shape, i);
            mistyped[argument.key] = 5;
            std::string expected = argument.kind == Kind::Text ? "a string" : "a sequence";
            expect_error(client.call(shape.name, mistyped),
                invalid_args(argument.key, shape.name, "invalid type: integer `5`, expected " + expected));
        }
    }
}

TEST(DispatcherArguments, BytesPayloadFailsTheFirstPageArgument)
{
    CommandClient client;
    for (auto const& shape : COMMANDS) {
        if (shape.arguments.empty())
            continue;
        SCOPED_TRACE(shape.name);
        std::string key = shape.arguments.front().key;
        expect_error(client.call(shape.name, Bytes { "raw" }),
            invalid_args(key, shape.name,
                "command " + std::string(shape.name) + " expected a value for key " + key
                    + " but the IPC call used a bytes payload"));
    }
}

TEST(DispatcherArguments, TypeMismatchNamesWhatWasFound)
{
    struct Case {
        char const* command;
        char const* key;
        Json value;
        char const* reason;
    };
    std::vector<Case> const cases = {
        { "vault_read", "rel", -5, "invalid type: integer `-5`, expected a string" },
        { "vault_read", "rel", 1.5, "invalid type: floating point `1.5`, expected a string" },
        { "vault_read", "rel", true, "invalid type: boolean `true`, expected a string" },
        { "vault_read", "rel", nullptr, "invalid type: null, expected a string" },
        { "vault_read", "rel", Json::array({ "a" }), "invalid type: sequence, expected a string" },
        { "vault_read", "rel", Json::object(), "invalid type: map, expected a string" },
        { "vault_read_entries", "rels", "notes/a.md", "invalid type: string \"notes/a.md\", expected a sequence" },
        { "vault_read_entries", "rels", Json::array({ "a.md", 5, "b.md" }), "invalid type: integer `5`, expected a string" },
        { "vault_read_entries", "rels", Json::object(), "invalid type: map, expected a sequence" },
    };
    CommandClient client;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.value.dump());
        expect_error(client.call(c.command, Json { { c.key, c.value } }), invalid_args(c.key, c.command, c.reason));
    }
}

TEST(DispatcherArguments, PayloadThatIsNotAnObjectHasNoMembers)
{
    CommandClient client;
    for (Json payload : { Json::array({ "rel" }), Json("rel"), Json(nullptr) })
        expect_error(client.call("vault_read", payload), missing("rel", "vault_read"));
}

TEST(DispatcherArguments, KeysAreCaseSensitiveAndExtraMembersIgnored)
{
    CommandClient client;
    expect_error(client.call("vault_read", Json { { "Rel", "a.md" } }), missing("rel", "vault_read"));
    expect_error(client.call("widget_update", Json { { "json", "{}" }, { "extra", 1 }, { "rel", 5 } }),
        "이 플랫폼은 홈 화면 위젯 커맨드를 지원하지 않습니다");
}

TEST(DispatcherArguments, CommandsWithoutPageArgumentsIgnoreThePayload)
{
    CommandClient client;
    for (Payload payload : { Payload { Bytes { "\x01\x02" } }, Payload { Json { { "rel", 5 }, { "x", nullptr } } } }) {
        auto answer = client.call("vault_scan", payload);
        EXPECT_EQ(answer.body.find("invalid args"), std::string::npos) << answer.body;
    }
}

TEST(DispatcherThreads, SynchronousCommandsAnswerInArrivalOrderOnOneThread)
{
    CommandClient client;
    auto target = client.root() / "order.bin";
    std::mutex mutex;
    std::vector<size_t> order;
    std::vector<std::thread::id> threads;
    std::vector<std::promise<void>> settled(60);

    for (size_t i = 0; i < settled.size(); ++i) {
        CommandRequest request;
        // Mixed commands and outcomes: writes of the same file, argument errors, fixed failures.
        switch (i % 3) {
        case 0:
            request = { "save_binary_file", Json { { "path", target.string() }, { "dataBase64", i % 2 ? "MQ==" : "Mg==" } }, {} };
            break;
        case 1:
            request = { "vault_read", Json::object(), {} };
            break;
        default:
            request = { "widget_update", Json { { "json", "{}" } }, {} };
        }
        client.dispatch(std::move(request), Responder([&, i](CommandAnswer) {
            std::lock_guard lock(mutex);
            order.push_back(i);
            threads.push_back(std::this_thread::get_id());
            settled[i].set_value();
        }));
    }
    for (auto& one : settled)
        ASSERT_EQ(one.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);

    std::lock_guard lock(mutex);
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(order[i], i);
    for (auto const& id : threads)
        EXPECT_EQ(id, threads.front());
    EXPECT_NE(threads.front(), std::this_thread::get_id());
}

TEST(DispatcherThreads, AsynchronousCommandsDoNotWaitForBusySynchronousOnes)
{
    CommandClient client;
    std::promise<void> release;
    std::mutex mutex;
    std::vector<std::string> log;
    client.app().runtime().run_serial([released = release.get_future().share(), &mutex, &log] {
        released.wait();
        std::lock_guard lock(mutex);
        log.push_back("serial work done");
    });

    // Answered from the pool while the serial executor is still held.
    for (auto const& shape : COMMANDS) {
        if (!shape.asynchronous)
            continue;
        SCOPED_TRACE(shape.name);
        auto first = client.send(shape.name, Json::object());
        auto second = client.send(shape.name, Json::object());
        expect_error(CommandClient::await(first), missing(shape.arguments.front().key, shape.name));
        expect_error(CommandClient::await(second), missing(shape.arguments.front().key, shape.name));
    }

    // A synchronous command queues behind the serial work instead.
    std::promise<void> answered;
    client.dispatch({ "widget_update", Json { { "json", "{}" } }, {} },
        Responder([&](CommandAnswer) {
            std::lock_guard lock(mutex);
            log.push_back("widget_update answered");
            answered.set_value();
        }));
    release.set_value();
    ASSERT_EQ(answered.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
    std::lock_guard lock(mutex);
    EXPECT_EQ(log, (std::vector<std::string> { "serial work done", "widget_update answered" }));
}

TEST(DispatcherCommands, WidgetUpdateAlwaysFailsAfterTakingJson)
{
    CommandClient client;
    for (char const* json : { "", "{}", "{\"cards\":[]}" })
        expect_error(client.call("widget_update", Json { { "json", json } }), "이 플랫폼은 홈 화면 위젯 커맨드를 지원하지 않습니다");
}

TEST(DispatcherCommands, PrintWebviewHandsThePageToTheWindow)
{
    CommandClient client;
    auto browser_mode = client.call("print_webview", Json::object());
    EXPECT_EQ(browser_mode.kind, CommandAnswer::Kind::Error);
    EXPECT_NE(browser_mode.body.find("브라우저"), std::string::npos);

    int printed = 0;
    client.app().print_page = [&printed]() -> Result<void> {
        ++printed;
        return {};
    };
    auto answer = client.call("print_webview", Json::object());
    EXPECT_EQ(answer.kind, CommandAnswer::Kind::Json);
    EXPECT_EQ(answer.body, "null");
    EXPECT_EQ(printed, 1);

    client.app().print_page = []() -> Result<void> { return make_error("no printer"); };
    expect_error(client.call("print_webview", Json::object()), "no printer");
}

}

namespace orvane {

TEST(DispatcherCommands, RecordsReachThePageWithTheirKeysInDeclaredOrder)
{
    CommandClient client;
    using Keys = std::vector<std::string>;
    Keys const entry = { "rel", "mtime_ms", "size" };
    auto record = [&](char const* command, Json payload) {
        auto answer = client.call(command, std::move(payload));
        EXPECT_EQ(answer.kind, CommandAnswer::Kind::Json) << command << ": " << answer.body;
        return Json::parse(answer.body, nullptr, false);
    };
    EXPECT_EQ(keys_of(record("vault_write", Json { { "rel", "notes/a.md" }, { "content", "a" } })), entry);
    EXPECT_EQ(keys_of(record("vault_scan", Json::object()).at(0)), entry);
    // A batch read answers raw, its index an array per file (see EntriesAnswer).
    EXPECT_EQ(client.call("vault_read_entries", Json { { "rels", { "notes/a.md" } } }).kind, CommandAnswer::Kind::Bytes);
    EXPECT_EQ(keys_of(record("vault_location_info", Json::object())), (Keys { "path", "default_path", "is_default" }));
    EXPECT_EQ(keys_of(record("vault_inspect_path", Json { { "path", client.root().string() } })),
        (Keys { "path", "exists", "writable", "empty", "is_orvane_vault", "note_count", "same_as_current", "overlaps_current" }));
}

}
