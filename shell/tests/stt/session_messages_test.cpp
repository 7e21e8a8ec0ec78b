/*
 * Checks both directions of the realtime transcription socket's text. Going out, a session update
 * names the model, appends carry base64 samples, and a commit closes the buffered audio; a
 * separate check decides which characters a header value may hold. Coming in, a server frame turns
 * into an event for the page or into nothing.
 */
#include <gtest/gtest.h>

#include "stt/rt_events.h"
#include "stt/session_messages.h"
#include "stt/transcription_socket.h"

namespace orvane::stt {
namespace {

TEST(SessionMessages, SessionUpdateByModel)
{
    // Messages are compared as text, so key order counts: keys are alphabetical at each level.
    // With turn_detection null the server does not cut turns itself, so the client has to send the
    // commits.
    auto const with = [](char const* transcription) {
        return std::string(R"({"session":{"audio":{"input":{"format":{"rate":24000,"type":"audio/pcm"},"transcription":)") + transcription
            + R"(,"turn_detection":null}},"type":"transcription"},"type":"session.update"})";
    };
    // The language hint goes with the gpt-transcribe and gpt-live-transcribe names, including
    // those with a suffix, and the delay only with the live ones. Matching is case-sensitive, and
    // an unknown or empty name is still sent, with the model alone.
    struct Case {
        char const* model;
        std::string message;
    } const cases[] = {
        { "gpt-transcribe", with(R"({"languages":["ko"],"model":"gpt-transcribe"})") },
        { "gpt-transcribe-mini", with(R"({"languages":["ko"],"model":"gpt-transcribe-mini"})") },
        { "gpt-live-transcribe", with(R"({"delay":"low","languages":["ko"],"model":"gpt-live-transcribe"})") },
        { "gpt-live-transcribe-2", with(R"({"delay":"low","languages":["ko"],"model":"gpt-live-transcribe-2"})") },
        { "GPT-TRANSCRIBE", with(R"({"model":"GPT-TRANSCRIBE"})") },
        { "gpt-transcrib", with(R"({"model":"gpt-transcrib"})") },
        { "whisper-1", with(R"({"model":"whisper-1"})") },
        { "", with(R"({"model":""})") },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.model);
        EXPECT_EQ(session_update_message(test.model), test.message);
    }
}

TEST(SessionMessages, AudioAppendAndCommit)
{
    // Samples travel low byte first: 0x1234 becomes 34 12. The ten bytes 00 00 01 00 FF FF 34 12
    // 00 80 leave one over after three groups of three, hence the two padding signs.
    std::vector<int16_t> samples { 0, 1, -1, 0x1234, -32768 };
    EXPECT_EQ(audio_append_message(samples), R"({"audio":"AAABAP//NBIAgA==","type":"input_audio_buffer.append"})");
    EXPECT_EQ(audio_append_message({}), R"({"audio":"","type":"input_audio_buffer.append"})");
    EXPECT_EQ(audio_commit_message(), R"({"type":"input_audio_buffer.commit"})");
}

TEST(SessionMessages, BearerValueCharacters)
{
    // Control characters other than tab are refused, DEL included; a line break would end the
    // header early. Bytes above 0x7F pass, as in the Korean case. The NUL case needs its explicit
    // length of 8, or the string would stop at "Bearer " and be allowed.
    struct Case {
        std::string value;
        bool allowed;
    } const cases[] = {
        { "Bearer sk-abc", true }, { "Bearer ", true }, { "Bearer a\tb", true }, { "Bearer 키", true }, { "Bearer ~", true },
        { "Bearer a\nb", false }, { "Bearer a\r", false }, { std::string("Bearer \0", 8), false }, { "Bearer \x7f", false },
        { "Bearer \x1f", false }, { "Bearer \x08", false },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.value);
        EXPECT_EQ(header_value_allowed(test.value), test.allowed);
    }
}

TEST(RtServerEvents, BecomePageEvents)
{
    // A missing or mistyped field is handled by kind. Errors fall back to a fixed message, and a
    // committed or completed item is still reported with empty strings. A delta without text is
    // dropped, as are unknown types and frames that are not JSON objects.
    struct Case {
        char const* frame;
        std::optional<Json> event;
    } const cases[] = {
        { R"({"type":"error","error":{"message":"bad audio"}})", Json { { "kind", "error" }, { "message", "bad audio" } } },
        { R"({"type":"error"})", Json { { "kind", "error" }, { "message", "실시간 전사 오류" } } },
        { R"({"type":"error","error":{"message":7}})", Json { { "kind", "error" }, { "message", "실시간 전사 오류" } } },
        { R"({"type":"input_audio_buffer.committed","item_id":"it1"})", Json { { "kind", "committed" }, { "item", "it1" } } },
        { R"({"type":"input_audio_buffer.committed"})", Json { { "kind", "committed" }, { "item", "" } } },
        { R"({"type":"input_audio_buffer.speech_started"})", Json { { "kind", "speech" } } },
        { R"({"type":"input_audio_buffer.speech_stopped","item_id":"it1"})", Json { { "kind", "speech" } } },
        { R"({"type":"conversation.item.input_audio_transcription.delta","item_id":"it1","delta":"안"})", Json { { "kind", "delta" }, { "item", "it1" }, { "text", "안" } } },
        { R"({"type":"conversation.item.input_audio_transcription.delta","item_id":"it1"})", std::nullopt },
        { R"({"type":"conversation.item.input_audio_transcription.delta","delta":3})", std::nullopt },
        { R"({"type":"conversation.item.input_audio_transcription.completed","item_id":"it1","transcript":"안녕"})", Json { { "kind", "completed" }, { "item", "it1" }, { "text", "안녕" } } },
        { R"({"type":"conversation.item.input_audio_transcription.completed","item_id":5})", Json { { "kind", "completed" }, { "item", "" }, { "text", "" } } },
        { R"({"type":"session.updated"})", std::nullopt },
        { R"({"type":7})", std::nullopt },
        { R"(["error"])", std::nullopt },
        { "not json", std::nullopt },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.frame);
        EXPECT_EQ(rt_event_from_server(test.frame), test.event);
    }
}

}
}
