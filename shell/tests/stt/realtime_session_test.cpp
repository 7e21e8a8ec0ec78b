/*
 * Runs whole transcription sessions through the start and stop commands, with a WAV file as the
 * microphone and FakeRealtimeServer as the service. Environment variables set by the fixture
 * choose the audio file, the address to connect to and the extra certificate authority, so they
 * must be in place before a start. A typical test prepares audio, routes to a server, starts,
 * waits for frames or events, stops and waits for the close. It then compares two records of the
 * session: the frames the server got and the events the app emitted.
 */
#include <atomic>
#include <cmath>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>

#include "stt/realtime_session.h"
#include "stt/session_messages.h"
#include "stt/speech_gate.h"
#include "stt/stt_commands.h"
#include "stt/transcription_socket.h"
#include "stt/fake_realtime_server.h"
#include "stt/rt_test_support.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"
#include "support/test_authority.h"
#include "support/wav_writer.h"

extern char** environ;

namespace orvane::stt {
namespace {

using testing::FakeRealtimeServer;
using Kind = FakeRealtimeServer::Received::Kind;
using Received = std::vector<FakeRealtimeServer::Received>;

constexpr char const* KEY = "test-key";
constexpr char const* MODEL = "gpt-transcribe";

std::string server_event(Json event) { return event.dump(); }

bool is_type(FakeRealtimeServer::Received const& frame, char const* type)
{
    // The kind is tested first because entries that end a session have an empty text, which the
    // JSON parser would throw on.
    return frame.kind == Kind::Text && Json::parse(frame.text).value("type", "") == type;
}

size_t count_type(Received const& frames, char const* type)
{
    return std::count_if(frames.begin(), frames.end(), [&](auto const& frame) { return is_type(frame, type); });
}

// True for a proper close as well as a dropped connection; tests that care which it was check the
// kind of the last entry. Only the last entry counts, so text from a newer connection to the same
// server makes it false again.
auto has_closed(Received const& frames)
{
    return !frames.empty() && frames.back().kind != Kind::Text;
}

// The service's side of a normal session: speech noticed on the first audio, a transcript for
// every commit, and frames the shell must ignore right after the configuration.
FakeRealtimeServer::Script transcribing_service()
{
    // Held by shared pointers because a std::function may be copied; all copies then go on with
    // the same counts.
    auto appends = std::make_shared<int>(0);
    auto commits = std::make_shared<int>(0);
    // The server calls its script from its one thread, so plain counters do.
    return [appends, commits](std::string const& frame) -> FakeRealtimeServer::Reaction {
        auto type = Json::parse(frame).value("type", "");
        if (type == "session.update")
            return { { "\x01\x02" }, { "not json", server_event({ { "type", "session.updated" } }), server_event({ { "delta", "x" } }) } };
        // The counter moves only for appends, and only the first one sees 0, so speech is
        // announced once however much audio follows.
        if (type == "input_audio_buffer.append" && (*appends)++ == 0)
            return { {}, { server_event({ { "type", "input_audio_buffer.speech_started" } }) } };
        if (type != "input_audio_buffer.commit")
            return {};
        // Incremented before use, so the first commit is answered as item_1.
        auto item = "item_" + std::to_string(++*commits);
        // The second delta carries a number instead of text. The first test expects a single delta
        // event per commit, so this one must produce none.
        return { {}, {
            server_event({ { "type", "input_audio_buffer.committed" }, { "item_id", item } }),
            server_event({ { "type", "conversation.item.input_audio_transcription.delta" }, { "item_id", item }, { "delta", "안녕" } }),
            server_event({ { "type", "conversation.item.input_audio_transcription.delta" }, { "item_id", item }, { "delta", 5 } }),
            server_event({ { "type", "conversation.item.input_audio_transcription.completed" }, { "item_id", item }, { "transcript", "안녕하세요" } }),
        } };
    };
}

// Finds the program on the PATH, waits for it and returns its exit status, or -1 if it could not
// be started or was ended by a signal.
int run_program(std::vector<std::string> arguments)
{
    // The pointers refer to the strings in arguments, which must not change until the spawn; the
    // list has to end with a null pointer.
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class RealtimeTranscription : public ::testing::Test {
protected:
    void SetUp() override
    {
        trust(m_authority);
        // Values inherited from the shell that runs the tests would otherwise redirect the
        // sessions.
        m_environment.remove("ORVANE_CONNECT_TO");
        m_environment.remove("ORVANE_AUDIO_INPUT");
        // The transcription socket never goes through a proxy, so one that does not exist is harmless.
        m_environment.set("HTTPS_PROXY", "http://127.0.0.1:9");
        m_environment.set("ALL_PROXY", "http://127.0.0.1:9");
    }

    // Uses the same file each time, so a later call replaces the authority trusted so far instead
    // of adding to it.
    void trust(testing::TestAuthority const& authority)
    {
        authority.write_ca_pem(m_folder / "authority.pem");
        m_environment.set("ORVANE_EXTRA_CA", (m_folder / "authority.pem").string());
    }

    void route_to(unsigned short port)
    {
        // Only the address is redirected. The host name stays api.openai.com, and the server's
        // certificate is still checked against it.
        m_environment.set("ORVANE_CONNECT_TO", "api.openai.com:443:127.0.0.1:" + std::to_string(port));
    }

    void use_audio(std::filesystem::path const& file) { m_environment.set("ORVANE_AUDIO_INPUT", file.string()); }

    // The file is written as 48 kHz mono, so the samples have to be generated for 48000 as well.
    void use_audio(std::string const& name, std::vector<int16_t> const& samples)
    {
        testing::write_wav(m_folder / name, 48000, 1, samples);
        use_audio(m_folder / name);
    }

    // Returns the session's id, or 0 after a failed start. It uses EXPECT because the ASSERT
    // macros work only in functions that return void.
    uint64_t start()
    {
        auto started = stt_rt_start(m_app, m_state, KEY, MODEL);
        EXPECT_TRUE(started) << started.error().message;
        return started ? started->get<uint64_t>() : 0;
    }

    std::string start_error(std::string const& key = KEY)
    {
        auto started = stt_rt_start(m_app, m_state, key, MODEL);
        EXPECT_FALSE(started);
        return started ? std::string() : started.error().message;
    }

    void stop()
    {
        auto stopped = stt_rt_stop(m_state);
        // A failed ASSERT leaves this helper only; the calling test goes on.
        ASSERT_TRUE(stopped);
        EXPECT_EQ(*stopped, Json(nullptr));
    }

    // Members are destroyed from the bottom up: the recorder goes before the app it is attached
    // to, the app before the state, and the folder after the app whose paths lie in it.
    testing::ScopedEnvironment m_environment;
    testing::TempFolder m_folder;
    testing::TestAuthority m_authority { { "api.openai.com" } };
    RtState m_state; // outlives the runtime's tasks
    App m_app { m_folder.app_paths() };
    testing::RtEventRecorder m_events { m_app };
};

TEST_F(RealtimeTranscription, SpokenUtteranceIsSentWithPreRollCommittedAndTranscribed)
{
    // Real speech, padded with silence and played as a 48 kHz stereo float microphone.
    auto spoken = m_folder / "spoken.wav";
    auto speech = m_folder / "speech.wav";
    ASSERT_EQ(run_program({ "espeak-ng", "-v", "ko", "-w", spoken.string(), "안녕하세요 회의를 시작하겠습니다" }), 0);
    // Adds 0.6 seconds of silence in front, which supplies the quiet pre-roll, and 1.2 seconds
    // behind, which lets the utterance end without a stop.
    ASSERT_EQ(run_program({ "sox", spoken.string(), "-r", "48000", "-c", "2", "-e", "floating-point", "-b", "32", speech.string(), "pad", "0.6", "1.2" }), 0);
    use_audio(speech);
    FakeRealtimeServer server(m_authority, transcribing_service());
    route_to(server.port());

    auto session = start();
    // The session is still running, so a second start is refused; the request count below shows
    // that it made no connection.
    EXPECT_EQ(start_error(), "이미 녹음 중입니다");
    ASSERT_TRUE(server.wait_until([](Received const& frames) { return count_type(frames, "input_audio_buffer.commit") >= 1; }));
    // This transcript has to arrive while the session is still recording, as stop() comes later.
    ASSERT_TRUE(m_events.wait_until(testing::has_event(session, "completed")));
    // Let the rest of the file play out before stopping.
    ASSERT_TRUE(m_events.wait_until([](std::vector<Json> const& events) { return events.size() > 60; }));
    stop();
    ASSERT_TRUE(server.wait_until(has_closed));
    ASSERT_TRUE(m_events.wait_until(testing::has_event(session, "closed")));

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u) << "the refused second start must not connect";
    EXPECT_EQ(requests[0][":target"], "/v1/realtime?intent=transcription");
    EXPECT_EQ(requests[0]["authorization"], "Bearer test-key");
    EXPECT_EQ(requests[0].count("user-agent"), 0u);

    auto frames = server.received();
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(frames[0].text, session_update_message(MODEL));
    EXPECT_EQ(frames.back().kind, Kind::Close);
    // The last frame is the close, so the one before it must be the commit: no audio may follow
    // the final utterance.
    EXPECT_TRUE(is_type(frames[frames.size() - 2], "input_audio_buffer.commit")) << "every utterance ends in a commit";

    // Frame 0 is the configuration, so frame 1 is the first audio. It must be longer than the
    // pre-roll, meaning that it also carries the beginning of the speech.
    auto onset = testing::appended_samples(frames[1].text);
    ASSERT_GT(onset.size(), PRE_ROLL_LIMIT);
    // Takes the root mean square of the first PRE_ROLL_LIMIT samples: squares are summed, divided
    // by the count, and the root is compared with the level that counts as voice.
    double pre_roll_energy = 0;
    for (size_t index = 0; index < PRE_ROLL_LIMIT; ++index)
        pre_roll_energy += double(onset[index]) * onset[index];
    EXPECT_LT(std::sqrt(pre_roll_energy / PRE_ROLL_LIMIT), VOICE_THRESHOLD) << "the pre-roll is the quiet lead-in";
    size_t sent = 0;
    for (auto const& frame : frames)
        if (is_type(frame, "input_audio_buffer.append"))
            sent += testing::appended_samples(frame.text).size();
    // The limit is 4.5 seconds of audio at the rate that is sent.
    EXPECT_LT(sent, size_t(4.5 * PCM_RATE)) << "the quiet tail is not sent";

    // A pause in the speech may split it into several utterances, so the number of commits is read
    // from the frames. With two commits the expected list is speech, twice committed, delta and
    // completed, then closed. Level events must not appear in it.
    size_t commits = count_type(frames, "input_audio_buffer.commit");
    std::vector<std::string> expected { "speech" };
    for (size_t index = 0; index < commits; ++index)
        expected.insert(expected.end(), { "committed", "delta", "completed" });
    expected.push_back("closed");
    EXPECT_EQ(m_events.kinds(session), expected);

    auto events = m_events.events();
    // The wait for a completed event above guarantees a match, so the iterator can be
    // dereferenced.
    auto completed = std::find_if(events.begin(), events.end(), [](Json const& event) { return event["kind"] == "completed"; });
    EXPECT_EQ(*completed, Json({ { "kind", "completed" }, { "item", "item_1" }, { "text", "안녕하세요" }, { "session", session } }));
    // Both must turn up: speech has to give voiced levels, and the silence around it unvoiced
    // ones.
    bool heard_voice = false, heard_quiet = false;
    for (auto const& event : events) {
        EXPECT_EQ(event["session"], session);
        if (event["kind"] != "level")
            continue;
        EXPECT_TRUE(event["rms"].is_number_integer());
        (event["voiced"] ? heard_voice : heard_quiet) = true;
    }
    EXPECT_TRUE(heard_voice && heard_quiet);
}

TEST_F(RealtimeTranscription, StopDuringSpeechSendsTheRestCommitsAndCloses)
{
    // The tone lasts far longer than three appends take, so the stop falls in the middle of an
    // utterance.
    use_audio("tone.wav", testing::joined({ testing::pcm_silence(0.3, 48000), testing::pcm_tone(5, 48000, 440, 8000) }));
    // An empty script never answers, so commit and close must not depend on a reply from the
    // service.
    FakeRealtimeServer server(m_authority, {});
    route_to(server.port());

    auto session = start();
    ASSERT_TRUE(server.wait_until([](Received const& frames) { return count_type(frames, "input_audio_buffer.append") >= 3; }));
    stop();
    ASSERT_TRUE(server.wait_until(has_closed));
    ASSERT_TRUE(m_events.wait_until(testing::has_event(session, "closed")));

    auto frames = server.received();
    // Exactly one commit: the stop ends the open utterance once, and the quiet before the tone
    // adds none.
    EXPECT_EQ(count_type(frames, "input_audio_buffer.commit"), 1u);
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(frames.back().kind, Kind::Close);
    EXPECT_TRUE(is_type(frames[frames.size() - 2], "input_audio_buffer.commit"));
    // The stop has freed the slot, so another start would be possible.
    EXPECT_TRUE(m_state.session == nullptr);
}

TEST_F(RealtimeTranscription, StopWhileQuietOnlyCloses)
{
    use_audio("quiet.wav", testing::pcm_silence(3, 48000));
    FakeRealtimeServer server(m_authority, {});
    route_to(server.port());

    auto session = start();
    // The server sends nothing in this test, so these events are levels; five of them show that
    // audio was really being processed.
    ASSERT_TRUE(m_events.wait_until([](std::vector<Json> const& events) { return events.size() >= 5; }));
    stop();
    ASSERT_TRUE(server.wait_until(has_closed));
    ASSERT_TRUE(m_events.wait_until(testing::has_event(session, "closed")));

    auto frames = server.received();
    // Just the configuration and the close: silence is neither sent nor committed.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].text, session_update_message(MODEL));
    EXPECT_EQ(frames[1].kind, Kind::Close);
    for (auto const& event : m_events.events())
        if (event["kind"] == "level") {
            EXPECT_EQ(event, Json({ { "kind", "level" }, { "rms", 0 }, { "voiced", false }, { "session", session } }));
        }
}

TEST_F(RealtimeTranscription, ServerCloseEndsTheSessionButKeepsTheSlotUntilStopped)
{
    use_audio("quiet.wav", testing::pcm_silence(10, 48000));
    // Closes on whatever frame comes first, which is the configuration, so each session ends
    // almost as soon as it begins.
    FakeRealtimeServer server(m_authority, [](std::string const&) { return FakeRealtimeServer::Reaction { .close = true }; });
    route_to(server.port());

    auto first = start();
    ASSERT_TRUE(m_events.wait_until(testing::has_event(first, "closed")));
    // The slot is still taken although the connection is gone; only stop() frees it. The unchanged
    // request count shows the refusal came before any connection.
    EXPECT_EQ(start_error(), "이미 녹음 중입니다");
    EXPECT_EQ(server.requests().size(), 1u);

    stop();
    auto second = start();
    EXPECT_NE(second, first);
    ASSERT_TRUE(m_events.wait_until(testing::has_event(second, "closed")));
    stop();
    // This second stop finds no session. It must neither fail nor add another closed event, which
    // the exact lists below would reveal.
    stop();
    EXPECT_EQ(m_events.kinds(first), std::vector<std::string> { "closed" });
    EXPECT_EQ(m_events.kinds(second), std::vector<std::string> { "closed" });
}

// Status 401 has a text of its own about the key; the other statuses share one text that names the
// number.
TEST_F(RealtimeTranscription, RefusedUpgradesAnswerTheirTexts)
{
    use_audio("quiet.wav", testing::pcm_silence(1, 48000));
    struct Case {
        unsigned status;
        char const* error;
    } const cases[] = {
        { 401, "STT API 키가 올바르지 않습니다 (401)" },
        { 403, "실시간 전사 서버 연결 실패: upgrade refused with HTTP status 403" },
        { 429, "실시간 전사 서버 연결 실패: upgrade refused with HTTP status 429" },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.status);
        // A new server for each case, so its request count starts at zero.
        FakeRealtimeServer server(m_authority, {}, test.status);
        route_to(server.port());
        EXPECT_EQ(start_error(""), test.error);
        ASSERT_EQ(server.requests().size(), 1u);
        // An empty key still goes out; the parser drops the header's trailing space.
        EXPECT_EQ(server.requests()[0]["authorization"], "Bearer");
        // A refused start leaves no session behind, so the next case can start without a stop.
        EXPECT_TRUE(m_state.session == nullptr);
    }
}

// A line break in the key would end the Authorization header early. Both the line feed and the
// carriage return are tried, one at the end of the key and one inside it.
TEST_F(RealtimeTranscription, KeyWithLineBreakIsRefusedBeforeConnecting)
{
    FakeRealtimeServer server(m_authority, {});
    route_to(server.port());
    EXPECT_EQ(start_error("sk-abc\n"), "API 키에 쓸 수 없는 문자가 있습니다");
    EXPECT_EQ(start_error("sk-\rabc"), "API 키에 쓸 수 없는 문자가 있습니다");
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(RealtimeTranscription, MissingMicrophoneDropsTheConnectionAndAllowsAnotherStart)
{
    use_audio(m_folder / "no-such.wav");
    FakeRealtimeServer server(m_authority, {});
    route_to(server.port());

    // The connection is made before the microphone is opened, so this failure has to take down a
    // websocket that is already up.
    EXPECT_EQ(start_error(), "사용할 수 있는 마이크를 찾지 못했습니다");
    ASSERT_TRUE(server.wait_until(has_closed));
    EXPECT_EQ(server.received().back().kind, Kind::Dropped) << "dropped without a close frame";
    EXPECT_TRUE(m_state.session == nullptr);

    // The failed start must not have kept the slot: with a usable file, the same state starts
    // again without a stop in between.
    use_audio("quiet.wav", testing::pcm_silence(3, 48000));
    auto session = start();
    stop();
    ASSERT_TRUE(m_events.wait_until(testing::has_event(session, "closed")));
}

TEST_F(RealtimeTranscription, UntrustedServersAreRefused)
{
    struct Case {
        char const* name;
        char const* server_name;
        bool authority_trusted;
    } const cases[] = {
        { "unknown authority", "api.openai.com", false },
        { "certificate for another host", "other.example", true },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        // A new authority is made for each case. In the first, the trusted file still holds the
        // fixture's own authority, so the issuer is unknown; in the second, the issuer is trusted
        // and only the host name is wrong.
        testing::TestAuthority authority({ test.server_name });
        if (test.authority_trusted)
            trust(authority);
        FakeRealtimeServer server(authority, {});
        route_to(server.port());
        auto error = start_error();
        // rfind with position 0 tests for a prefix. The rest of the message describes the TLS
        // error and is left open.
        EXPECT_EQ(error.rfind("실시간 전사 서버 연결 실패: TLS handshake: ", 0), 0u) << error;
        // The handshake fails before any HTTP is exchanged, so the key in the upgrade request is
        // never sent.
        EXPECT_TRUE(server.requests().empty());
    }
}

TEST_F(RealtimeTranscription, AuthorityMayBeGivenAsPemText)
{
    // Replaces the path set in SetUp with the content of that same file; the variable takes either
    // form.
    m_environment.set("ORVANE_EXTRA_CA", testing::read_whole_file(m_folder / "authority.pem"));
    use_audio("quiet.wav", testing::pcm_silence(3, 48000));
    FakeRealtimeServer server(m_authority, {});
    route_to(server.port());

    auto session = start();
    stop();
    ASSERT_TRUE(m_events.wait_until(testing::has_event(session, "closed")));
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(RealtimeTranscription, SilentServerRunsIntoTheTimeLimit)
{
    // This io_context is never run and nothing accepts. The system still completes the TCP
    // connection from the listen queue, so the client connects and then waits for a TLS answer
    // that does not come.
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor silent(io, { boost::asio::ip::make_address("127.0.0.1"), 0 });
    silent.listen();
    route_to(silent.local_endpoint().port());

    // Calls the connecting function directly because it takes the time limit as an argument, which
    // keeps the wait to 300 ms.
    auto connected = connect_transcription_socket(m_app.runtime().async_pool(), KEY, std::chrono::milliseconds(300));
    ASSERT_FALSE(connected);
    EXPECT_EQ(connected.error().message.rfind("실시간 전사 서버 연결 실패: ", 0), 0u) << connected.error().message;
}

// Each call checks inside stop() that the answer is null, so stopping is harmless when nothing was
// started, and repeatable.
TEST_F(RealtimeTranscription, StopWithoutSessionAnswersNull)
{
    stop();
    stop();
    EXPECT_TRUE(m_state.session == nullptr);
}

}
}
