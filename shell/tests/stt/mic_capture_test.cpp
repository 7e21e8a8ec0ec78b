/*
 * Exercises start_mic_capture against two backends: hand-driven fakes and one that plays a WAV
 * file. The fake backend, device and stream share one FakeAudio, through which a test sets
 * failures before the start and gets back the data callback, the open flag and the moment of
 * release. A successful start yields a capture with a buffer of mono samples to take from and a
 * stop handle. The device is opened and released away from the test's thread, so tests wait for a
 * release instead of assuming it.
 */
#include <atomic>
#include <future>

#include <gtest/gtest.h>

#include "stt/mic_capture.h"
#include "stt/resampler.h"
#include "stt/wav_file_input.h"
#include "support/eventually.h"
#include "support/temp_folder.h"
#include "support/wav_writer.h"

namespace orvane::stt {
namespace {

using namespace std::chrono_literals;

// A device the test controls: what its configuration is, where it fails, and the data callback
// it was given, so blocks can be delivered by hand.
struct FakeAudio {
    Result<InputConfig> config { InputConfig { .channels = 2, .sample_rate = 48000, .format = SampleFormat::I16 } };
    std::string build_error;
    std::string start_error;
    // Left invalid, it causes no wait; a test that sets it holds the device in default_config()
    // until the promise is fulfilled.
    std::shared_future<void> config_delay;
    // Filled by build_stream(), so a test may call it only after a start that succeeded.
    InputDataCallback on_data;
    // Atomic because the stream can be created and destroyed on another thread than the one that
    // checks it.
    std::atomic<bool> stream_open { false };
    // A promise can be fulfilled only once, so one FakeAudio serves one stream: a second one would
    // throw in its destructor and end the test program.
    std::promise<void> stream_released;
};

// Its lifetime stands for the open device: construction opens it and destruction releases it.
class FakeStream final : public InputStream {
public:
    explicit FakeStream(std::shared_ptr<FakeAudio> audio)
        : m_audio(std::move(audio))
    {
        m_audio->stream_open = true;
    }
    ~FakeStream() override
    {
        // Cleared before the promise is fulfilled, so a test that has waited for the release is
        // sure to read false.
        m_audio->stream_open = false;
        m_audio->stream_released.set_value();
    }
    Result<void> start() override
    {
        // By now the stream exists and counts as open, so a failure here leaves the capture with
        // something to release.
        if (!m_audio->start_error.empty())
            return make_error(m_audio->start_error);
        return {};
    }

private:
    std::shared_ptr<FakeAudio> m_audio;
};

class FakeDevice final : public InputDevice {
public:
    explicit FakeDevice(std::shared_ptr<FakeAudio> audio)
        : m_audio(std::move(audio))
    {
    }
    Result<InputConfig> default_config() override
    {
        if (m_audio->config_delay.valid())
            m_audio->config_delay.wait();
        return m_audio->config;
    }
    Result<std::unique_ptr<InputStream>> build_stream(InputConfig const&, InputDataCallback on_data, InputErrorCallback) override
    {
        if (!m_audio->build_error.empty())
            return make_error(m_audio->build_error);
        // The callback lives on in FakeAudio rather than in the stream, which lets the test
        // deliver blocks by itself.
        m_audio->on_data = std::move(on_data);
        return std::unique_ptr<InputStream>(std::make_unique<FakeStream>(m_audio));
    }

private:
    std::shared_ptr<FakeAudio> m_audio;
};

class FakeBackend final : public AudioBackend {
public:
    explicit FakeBackend(std::shared_ptr<FakeAudio> audio)
        : m_audio(std::move(audio))
    {
    }
    std::unique_ptr<InputDevice> default_input_device() override
    {
        // A backend made with a null pointer plays a machine that has no microphone.
        if (!m_audio)
            return nullptr;
        return std::make_unique<FakeDevice>(m_audio);
    }

private:
    std::shared_ptr<FakeAudio> m_audio;
};

// Gives "started" on success, so an unexpected success shows as a readable mismatch. The capture
// itself is dropped on return.
std::string start_error(std::shared_ptr<AudioBackend> backend, std::chrono::milliseconds limit = 5000ms)
{
    auto capture = start_mic_capture(std::move(backend), PCM_RATE, limit);
    return capture ? std::string("started") : capture.error().message;
}

TEST(MicCapture, StartFailuresAnswerTheirTexts)
{
    struct Case {
        char const* name;
        std::function<void(FakeAudio&)> prepare;
        char const* error;
    } const cases[] = {
        { "unreadable configuration", [](FakeAudio& audio) { audio.config = make_error("device gone"); }, "마이크 설정을 읽지 못했습니다: device gone" },
        { "32-bit integers", [](FakeAudio& audio) { audio.config = InputConfig { .format = SampleFormat::I32 }; }, "지원하지 않는 샘플 형식입니다: I32" },
        { "64-bit floats", [](FakeAudio& audio) { audio.config = InputConfig { .format = SampleFormat::F64 }; }, "지원하지 않는 샘플 형식입니다: F64" },
        { "stream not built", [](FakeAudio& audio) { audio.build_error = "busy"; }, "마이크 스트림 생성 실패: busy" },
        { "stream not started", [](FakeAudio& audio) { audio.start_error = "denied"; }, "마이크 스트림 시작 실패: denied" },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        auto audio = std::make_shared<FakeAudio>();
        test.prepare(*audio);
        EXPECT_EQ(start_error(std::make_shared<FakeBackend>(audio)), test.error);
        // The case that fails to start has already built its stream, so this checks that the
        // stream is gone by the time the error is returned.
        EXPECT_FALSE(audio->stream_open);
    }
    EXPECT_EQ(start_error(std::make_shared<FakeBackend>(nullptr)), "사용할 수 있는 마이크를 찾지 못했습니다");
}

TEST(MicCapture, SlowDeviceTimesOutAndIsReleasedWhenItFinallyOpens)
{
    auto audio = std::make_shared<FakeAudio>();
    std::promise<void> device_ready;
    // As long as the promise is open, the device hangs while its configuration is read.
    audio->config_delay = device_ready.get_future().share();
    auto released = audio->stream_released.get_future();

    // The limit is 50 ms here, yet the text speaks of five seconds: the message is fixed and does
    // not follow the argument.
    EXPECT_EQ(start_error(std::make_shared<FakeBackend>(audio), 50ms), "마이크 초기화가 5초 안에 끝나지 않았습니다");
    // Lets the device continue after the caller has given up. Only the destructor of FakeStream
    // fulfils the release promise, so the wait below passes only if the late stream was opened and
    // then let go.
    device_ready.set_value();
    ASSERT_EQ(released.wait_for(30s), std::future_status::ready);
    EXPECT_FALSE(audio->stream_open);
}

// The five frames of a block have the means 0, 0.5, 0.5, -1 and 0.25. Frames 0 and 2 are the two
// samples expected: 0, and (1.0 + 0.0) / 2 = 0.5, which is about 16383 in 16 bits. Frame 4 is not
// among them after this one block. The three formats carry the same signal, so one set of
// expectations fits them all.
TEST(MicCapture, BlocksOfEachFormatBecomeMonoPcmAtTheTargetRate)
{
    // Stereo at 48 kHz: every second frame survives, each the mean of its two channels.
    struct Case {
        SampleFormat format;
        std::function<void(InputDataCallback const&)> deliver;
    } const cases[] = {
        { SampleFormat::F32, [](InputDataCallback const& on_data) {
             std::vector<float> block { 0.0f, 0.0f, 0.5f, 0.5f, 1.0f, 0.0f, -1.0f, -1.0f, 0.25f, 0.25f };
             on_data(block.data(), block.size());
         } },
        { SampleFormat::I16, [](InputDataCallback const& on_data) {
             std::vector<int16_t> block { 0, 0, 16384, 16384, 32767, 0, -32767, -32767, 8192, 8192 };
             on_data(block.data(), block.size());
         } },
        { SampleFormat::U16, [](InputDataCallback const& on_data) {
             // Unsigned samples have their silence at 32768: 65535 is +32767 and 1 is -32767,
             // matching the signed block above.
             std::vector<uint16_t> block { 32768, 32768, 49152, 49152, 65535, 32768, 1, 1, 40960, 40960 };
             on_data(block.data(), block.size());
         } },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(std::string(sample_format_name(test.format)));
        auto audio = std::make_shared<FakeAudio>();
        audio->config = InputConfig { .channels = 2, .sample_rate = 48000, .format = test.format };
        auto capture = start_mic_capture(std::make_shared<FakeBackend>(audio), PCM_RATE);
        ASSERT_TRUE(capture) << capture.error().message;
        // Runs the callback on the test's thread. The take right after it has no wait, so the
        // samples must be in the buffer when the callback returns.
        test.deliver(audio->on_data);
        auto samples = capture->buffer->take();
        ASSERT_EQ(samples.size(), 2u);
        EXPECT_EQ(samples[0], 0);
        // Half of 32767 is 16383.5, so one step of tolerance covers the rounding of the different
        // formats.
        EXPECT_NEAR(samples[1], 16383, 1);
        EXPECT_TRUE(capture->buffer->take().empty()) << "a take leaves the buffer empty";

        auto released = audio->stream_released.get_future();
        // The device may be released after stop() has returned, hence the wait on the future.
        capture->stop.stop();
        ASSERT_EQ(released.wait_for(30s), std::future_status::ready);
    }
}

TEST(MicCapture, DroppingTheCaptureReleasesTheDevice)
{
    auto audio = std::make_shared<FakeAudio>();
    auto released = audio->stream_released.get_future();
    {
        // No stop() is called on this capture; going out of scope alone has to release the device.
        auto capture = start_mic_capture(std::make_shared<FakeBackend>(audio), PCM_RATE);
        ASSERT_TRUE(capture);
        EXPECT_TRUE(audio->stream_open);
    }
    ASSERT_EQ(released.wait_for(30s), std::future_status::ready);
}

class WavFileInput : public ::testing::Test {
protected:
    testing::TempFolder m_folder;
};

// A file that exists but cannot be parsed counts as a device with an unreadable configuration,
// while a missing file counts as no device at all, so the two give different texts.
TEST_F(WavFileInput, FormatsTheCaptureRefusesOrCannotRead)
{
    testing::write_wav(m_folder / "int32.wav", 16000, 1, std::vector<int32_t>(160, 0));
    testing::write_wav(m_folder / "uint8.wav", 16000, 1, std::vector<uint8_t>(160, 128));
    m_folder.write("text.wav", "not audio");
    struct Case {
        char const* file;
        char const* error;
    } const cases[] = {
        { "int32.wav", "지원하지 않는 샘플 형식입니다: I32" },
        { "uint8.wav", "지원하지 않는 샘플 형식입니다: U8" },
        { "text.wav", "마이크 설정을 읽지 못했습니다: not a RIFF WAVE file" },
        { "missing.wav", "사용할 수 있는 마이크를 찾지 못했습니다" },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.file);
        EXPECT_EQ(start_error(std::make_shared<WavFileBackend>(m_folder / test.file)), test.error);
    }
}

// The expected samples come from downmixing and resampling the file in one go. The captured ones
// must equal them exactly, so no frame may be lost or altered between the blocks in which the file
// is played.
TEST_F(WavFileInput, PlaysTheWholeFileThroughTheResampler)
{
    auto tone = testing::pcm_tone(0.5, 44100, 300, 12000);
    std::vector<int16_t> stereo;
    // The right channel is half the left, so the mean differs from both: 12000 and 6000 give 9000.
    // Using just one channel would fail the comparison.
    for (int16_t sample : tone)
        stereo.insert(stereo.end(), { sample, static_cast<int16_t>(sample / 2) });
    testing::write_wav(m_folder / "tone.wav", 44100, 2, stereo);

    auto expected_state = make_resampler(44100, PCM_RATE);
    std::vector<int16_t> expected;
    resample_into(expected_state, downmix_to_mono(std::span<int16_t const>(stereo), 2), expected);

    auto capture = start_mic_capture(std::make_shared<WavFileBackend>(m_folder / "tone.wav"), PCM_RATE);
    ASSERT_TRUE(capture) << capture.error().message;
    std::vector<int16_t> captured;
    EXPECT_TRUE(testing::eventually("the whole file to be captured", [&] {
        // Each take empties the buffer, so the pieces are collected in order until they reach the
        // expected length.
        auto taken = capture->buffer->take();
        captured.insert(captured.end(), taken.begin(), taken.end());
        return captured.size() >= expected.size();
    }));
    EXPECT_EQ(captured, expected);
}

}
}
