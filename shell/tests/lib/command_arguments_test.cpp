/*
 * Runs small lambdas through call_command, giving one argument description for each lambda
 * parameter, and checks the answer that comes back. The tests cover arguments arriving in order, a
 * missing argument keeping the command from running, and how bytes, JSON and errors become
 * answers.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib/command_arguments.h"
#include "support/temp_folder.h"

namespace orvane {

namespace {

// Member order matters: app is built from the paths of folder, so folder has to be constructed
// first and destroyed last.
struct Fixture {
    testing::TempFolder folder;
    App app { folder.app_paths() };
    stt::RtState state;
    CommandRequest request;

    CommandCall call() { return { app, state, request }; }
};

}

TEST(CommandArguments, InjectedAndPageArgumentsReachTheCommandInOrder)
{
    Fixture fixture;
    fixture.request = { "probe", Json { { "rels", { "a.md", "b.md" } }, { "rel", "c.md" } }, { { "rel-path", "x.png" } } };
    // The checks inside the lambda prove nothing if it is never called, so the flag is tested
    // afterwards.
    bool ran = false;
    auto answer = call_command(fixture.call(),
        [&](App& app, stt::RtState& state, CommandRequest const& request, std::vector<std::string> const& rels, std::string const& rel) -> Result<Json> {
            ran = true;
            // Addresses are compared, so handing the command a copy would fail.
            EXPECT_EQ(&app, &fixture.app);
            EXPECT_EQ(&state, &fixture.state);
            EXPECT_EQ(&request, &fixture.request);
            return Json { { "rels", rels }, { "rel", rel } };
        },
        AppHandle {}, ManagedState {}, WholeRequest {}, PageTextList { "rels" }, PageText { "rel" });
    EXPECT_TRUE(ran);
    EXPECT_EQ(answer.kind, CommandAnswer::Kind::Json);
    EXPECT_EQ(Json::parse(answer.body), (Json { { "rels", { "a.md", "b.md" } }, { "rel", "c.md" } }));
}

TEST(CommandArguments, CommandDoesNotRunWhenAnArgumentFails)
{
    Fixture fixture;
    // Only the first of the two wanted keys is present, so one readable argument is not enough to
    // start the command.
    fixture.request = { "probe", Json { { "first", "ok" } }, {} };
    bool ran = false;
    auto answer = call_command(fixture.call(),
        [&](std::string const&, std::string const&) -> Result<Json> {
            ran = true;
            return Json(nullptr);
        },
        PageText { "first" }, PageText { "second" });
    EXPECT_FALSE(ran);
    EXPECT_EQ(answer.kind, CommandAnswer::Kind::Error);
    EXPECT_EQ(answer.body, "invalid args `second` for command `probe`: command probe missing required key second");
}

TEST(CommandArguments, ResultsBecomeAnswers)
{
    Fixture fixture;
    // The explicit length keeps the zero byte and what follows; without it the string would end
    // after 4 of its 7 bytes.
    std::string const bytes("\x89PNG\0\r\n", 7);
    auto raw = call_command(fixture.call(), [&]() -> Result<std::string> { return bytes; });
    EXPECT_EQ(raw.kind, CommandAnswer::Kind::Bytes);
    EXPECT_EQ(raw.body, bytes);

    auto value = call_command(fixture.call(), []() -> Result<Json> { return Json { { "rel", "a.md" }, { "size", 3 } }; });
    EXPECT_EQ(value.kind, CommandAnswer::Kind::Json);
    EXPECT_EQ(value.body, R"({"rel":"a.md","size":3})");

    // Both result types must give the same error answer, with the non-ASCII message unchanged.
    for (auto failed : { call_command(fixture.call(), []() -> Result<Json> { return make_error("파일 읽기 실패: x"); }),
             call_command(fixture.call(), []() -> Result<std::string> { return make_error("파일 읽기 실패: x"); }) }) {
        EXPECT_EQ(failed.kind, CommandAnswer::Kind::Error);
        EXPECT_EQ(failed.body, "파일 읽기 실패: x");
    }
}

}
