/*
 * Covers saving attachments, from the naming rule for their paths to the files on disk.
 * raw_request and json_request build the two accepted forms of the command: bytes with the path in
 * a header, or a JSON object with the path and Base64 data. The fixture gives each test its own
 * temporary app and vault, and the tests then compare the answer with what lies under attachments.
 */
#include <gtest/gtest.h>

#include "vault/attachment_file.h"
#include "support/temp_app.h"
#include "vault/vault_commands.h"

namespace orvane::vault {
namespace {

using orvane::testing::read_file;
using orvane::testing::TempApp;
using orvane::testing::tree_of;

// With no path given, the header is left out altogether, which is not the same as an empty header.
CommandRequest raw_request(std::string bytes, std::optional<std::string> rel_path)
{
    CommandRequest request;
    request.name = "save_attachment";
    request.payload = Bytes { std::move(bytes) };
    if (rel_path)
        request.headers["rel-path"] = *rel_path;
    return request;
}

// The payload is passed on unchecked, so a test can send wrong types or something that is not an
// object.
CommandRequest json_request(Json payload)
{
    CommandRequest request;
    request.name = "save_attachment";
    request.payload = std::move(payload);
    return request;
}

TEST(AttachmentPath, FollowsTheNamingRule)
{
    // The accepted form is a folder such as 2024-05, then exactly 16 lower-case hex digits, an
    // optional .orig and a known lower-case image extension. The refused entries each break one
    // part, such as 15 or 17 digits.
    std::pair<char const*, bool> const cases[] = {
        { "2024-05/0123456789abcdef.png", true },
        { "2024-05/0123456789abcdef.orig.png", true },
        { "2024-05/0123456789abcdef.jpeg", true },
        { "2024-05/0123456789abcdef.jpg", true },
        { "2024-05/0123456789abcdef.webp", true },
        { "2024-05/0123456789abcdef.gif", true },
        { "2024-05/0123456789abcdef.svg", true },
        { "2024-05/0123456789ABCDEF.png", false },
        { "2024-05/0123456789abcde.png", false },
        { "2024-05/0123456789abcdef0.png", false },
        { "2024-05/0123456789abcdef.PNG", false },
        { "2024-05/0123456789abcdef.bmp", false },
        { "2024-05/0123456789abcdef.orig", false },
        { "2024-05/0123456789abcdef.orig.", false },
        { "2024-05/0123456789abcdef.png.part", false },
        { "2024-5/0123456789abcdef.png", false },
        { "2024-05/x/0123456789abcdef.png", false },
        { "../2024-05/0123456789abcdef.png", false },
        { "2024-05/../0123456789abcdef.png", false },
        { "/2024-05/0123456789abcdef.png", false },
        { "0123456789abcdef.png", false },
    };
    for (auto const& [path, accepted] : cases)
        EXPECT_EQ(is_attachment_path(path), accepted) << path;
}

class SaveAttachment : public ::testing::Test {
protected:
    App& app() { return m_temp.app(); }
    // Only forms the path and creates nothing, so tests can also check that the folder was never
    // made.
    std::filesystem::path attachments() const { return m_temp.vault() / "attachments"; }
    TempApp m_temp;
};

TEST_F(SaveAttachment, StoresRawBytesOnceAndNeverOverwrites)
{
    std::string const path = "2024-05/0123456789abcdef.png";
    auto saved = save_attachment(app(), raw_request("0123456789", path));
    ASSERT_TRUE(saved) << saved.error().message;
    EXPECT_EQ(*saved, path);
    EXPECT_EQ(read_file(attachments() / path), "0123456789");

    // Different bytes under the same name show that the first file is kept, not silently replaced
    // by an equal one.
    auto again = save_attachment(app(), raw_request("other bytes", path));
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().message, "동일한 이름의 첨부가 이미 존재합니다");
    EXPECT_EQ(again.error().code, ALREADY_EXISTS);
    EXPECT_EQ(read_file(attachments() / path), "0123456789");
    // Comparing the whole tree also proves that the refused save left no extra file behind.
    EXPECT_EQ(tree_of(attachments()), (std::set<std::string> { "2024-05", "2024-05/0123456789abcdef.png" }));
}

TEST_F(SaveAttachment, StoresBase64PayloadsAndOriginals)
{
    // "aGkh" is Base64 for "hi!": three bytes fill four characters, so no padding is needed.
    auto saved = save_attachment(app(), json_request({ { "rel_path", "2024-06/fedcba9876543210.orig.jpg" }, { "data_base64", "aGkh" } }));
    ASSERT_TRUE(saved) << saved.error().message;
    EXPECT_EQ(read_file(attachments() / "2024-06/fedcba9876543210.orig.jpg"), "hi!");
}

TEST_F(SaveAttachment, RefusesBadPayloadsBeforeWritingAnything)
{
    std::string const good = "2024-05/0123456789abcdef.png";
    struct Case {
        CommandRequest request;
        std::string error;
    };
    // A control character or Korean text in the header counts as a missing header, while a
    // readable but wrong path gets the path error. In the JSON form, a path of the wrong type
    // counts as missing. "aGk" lacks the = that would complete its group of four.
    Case const cases[] = {
        { raw_request("bytes", std::nullopt), "rel-path 헤더가 없습니다" },
        { raw_request("bytes", "2024-05/\x01" "0123456789abcdef.png"), "rel-path 헤더가 없습니다" },
        { raw_request("bytes", "2024-05/한글.png"), "rel-path 헤더가 없습니다" },
        { raw_request("bytes", "2024-05/ABCDEF0123456789.png"), "잘못된 첨부 경로입니다: 2024-05/ABCDEF0123456789.png" },
        { raw_request("", good), "빈 파일은 저장할 수 없습니다" },
        { raw_request(std::string(MAX_ATTACHMENT_BYTES + 1, 'x'), good), "이미지가 너무 큽니다 (최대 50MB)" },
        { json_request({ { "data_base64", "aGk=" } }), "rel_path가 없습니다" },
        { json_request({ { "rel_path", 5 }, { "data_base64", "aGk=" } }), "rel_path가 없습니다" },
        { json_request(Json::array({ "x" })), "rel_path가 없습니다" },
        { json_request({ { "rel_path", good } }), "data_base64가 없습니다" },
        { json_request({ { "rel_path", good }, { "data_base64", "aGk" } }), "base64 해석 실패: Invalid padding" },
        { json_request({ { "rel_path", "../escape.png" }, { "data_base64", "aGk=" } }), "잘못된 첨부 경로입니다: ../escape.png" },
    };
    for (auto const& item : cases) {
        SCOPED_TRACE(item.error);
        auto saved = save_attachment(app(), item.request);
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error().message, item.error);
    }
    // No folder may appear either, so refusal has to come before any directory is created.
    EXPECT_FALSE(std::filesystem::exists(attachments()));
}

TEST_F(SaveAttachment, AcceptsExactlyTheSizeLimit)
{
    // The limit is inclusive: this size is stored, and one byte more is refused in the test above.
    auto saved = save_attachment(app(), raw_request(std::string(MAX_ATTACHMENT_BYTES, 'x'), "2024-05/0123456789abcdef.gif"));
    ASSERT_TRUE(saved) << saved.error().message;
    EXPECT_EQ(std::filesystem::file_size(attachments() / "2024-05/0123456789abcdef.gif"), MAX_ATTACHMENT_BYTES);
}

}
}
