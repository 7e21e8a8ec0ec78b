/*
 * Stands in for a microphone by playing a WAV file. The backend hands out a device, the device
 * loads and parses the file when asked for its configuration, and each stream it then builds plays
 * the samples on its own thread through the data callback. Device and streams share the parsed
 * audio read-only, so the playing thread needs its lock only for the stop flag. Samples are passed
 * on as stored, with no conversion of rate, channels or format.
 */
#include "stt/wav_file_input.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>

namespace orvane::stt {

namespace {

constexpr uint16_t FORMAT_PCM = 1;
constexpr uint16_t FORMAT_FLOAT = 3;
constexpr uint16_t FORMAT_EXTENSIBLE = 0xFFFE;
constexpr unsigned BLOCKS_PER_SECOND = 100;

// The caller makes sure that offset + width lies within the bytes and that width is at most 4. The
// bytes 80 BB 00 00 give 0xBB80, which is 48000.
uint32_t read_le(std::string_view bytes, size_t offset, size_t width)
{
    uint32_t value = 0;
    for (size_t index = 0; index < width; ++index)
        value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[offset + index])) << (8 * index);
    return value;
}

// Pairs without a matching sample format, such as 24-bit PCM, give nothing and become an error in
// the caller.
std::optional<SampleFormat> sample_format(uint16_t tag, uint16_t bits)
{
    if (tag == FORMAT_PCM) {
        switch (bits) {
        case 8: return SampleFormat::U8;
        case 16: return SampleFormat::I16;
        case 32: return SampleFormat::I32;
        case 64: return SampleFormat::I64;
        }
    }
    if (tag == FORMAT_FLOAT) {
        switch (bits) {
        case 32: return SampleFormat::F32;
        case 64: return SampleFormat::F64;
        }
    }
    return std::nullopt;
}

Result<InputConfig> parse_format_chunk(std::string_view chunk)
{
    // The fields read below end at byte 16, so this check covers all of them except the extensible
    // tag.
    if (chunk.size() < 16)
        return make_error("format chunk too short");
    auto tag = static_cast<uint16_t>(read_le(chunk, 0, 2));
    // The extensible form keeps its real encoding in the first two bytes of the sub-format at
    // offset 24. A chunk too short for that keeps the tag 0xFFFE and is refused as unsupported.
    if (tag == FORMAT_EXTENSIBLE && chunk.size() >= 26)
        tag = static_cast<uint16_t>(read_le(chunk, 24, 2));
    auto bits = static_cast<uint16_t>(read_le(chunk, 14, 2));
    auto format = sample_format(tag, bits);
    if (!format)
        return make_error("unsupported WAV encoding " + std::to_string(tag) + " with " + std::to_string(bits) + " bits");
    InputConfig config { .channels = read_le(chunk, 2, 2), .sample_rate = read_le(chunk, 4, 4), .format = *format };
    // Zero channels would make the frame size zero, which parse_wav divides by and play() uses as
    // its step.
    if (config.channels == 0 || config.sample_rate == 0)
        return make_error("WAV file without channels or sample rate");
    return config;
}

Result<WavAudio> parse_wav(std::string_view bytes)
{
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
        return make_error("not a RIFF WAVE file");
    std::optional<InputConfig> config;
    // The loop condition keeps the 8-byte chunk header inside the file; chunks with other ids are
    // skipped by their size.
    for (size_t offset = 12; offset + 8 <= bytes.size();) {
        auto id = bytes.substr(offset, 4);
        size_t size = read_le(bytes, offset + 4, 4);
        // A truncated last chunk is read as far as it goes.
        auto chunk = bytes.substr(offset + 8, size);
        if (id == "fmt ") {
            auto parsed = parse_format_chunk(chunk);
            if (!parsed)
                return parsed.error();
            config = *parsed;
        } else if (id == "data") {
            if (!config)
                return make_error("data chunk before the format chunk");
            // A partial frame at the end is cut off: with 16-bit stereo a frame is 4 bytes, so 10
            // bytes of data keep 8.
            size_t frame = sample_size(config->format) * config->channels;
            return WavAudio { *config, std::string(chunk.substr(0, chunk.size() - chunk.size() % frame)) };
        }
        // Chunks are padded to an even length.
        offset += 8 + size + (size & 1);
    }
    return make_error("WAV file without a data chunk");
}

// Owns the playing thread from start() to destruction. The destructor waits for a callback in
// progress, so none runs once it has returned. It must not be run from the callback itself,
// because a thread cannot join itself.
class WavFileStream final : public InputStream {
public:
    WavFileStream(std::shared_ptr<WavAudio const> audio, InputDataCallback on_data)
        : m_audio(std::move(audio))
        , m_on_data(std::move(on_data))
    {
    }

    ~WavFileStream() override
    {
        {
            // Setting the flag under the lock keeps the thread from missing the wake-up between
            // testing the flag and going to sleep.
            std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    Result<void> start() override
    {
        // To be called once per stream: assigning over a thread that is still joinable ends the
        // program.
        m_thread = std::thread([this] { play(); });
        return {};
    }

private:
    // Paced against the start time rather than by sleeping per block, so delays do not add up.
    void play()
    {
        auto const& config = m_audio->config;
        auto const& samples = m_audio->samples;
        // At 48000 Hz in 16-bit stereo this is 960 samples, or 1920 bytes. The minimum of one
        // frame keeps the loop advancing at rates below 100 Hz.
        size_t block_samples = config.channels * std::max(1u, config.sample_rate / BLOCKS_PER_SECOND);
        size_t block_bytes = block_samples * sample_size(config.format);
        auto started = std::chrono::steady_clock::now();
        size_t blocks = 0;
        for (size_t offset = 0; offset < samples.size(); offset += block_bytes) {
            // The count goes up first, so the first block is due 10 ms after the start and the
            // third after 30 ms, as if each had to be recorded before delivery.
            auto due = started + std::chrono::milliseconds(1000 * ++blocks / BLOCKS_PER_SECOND);
            {
                std::unique_lock lock(m_mutex);
                // A block that is already late is delivered without waiting, but a stop still
                // wins. The lock is given up before the callback, so a slow callback does not hold
                // up the setting of the flag.
                if (m_wake.wait_until(lock, due, [this] { return m_stopped; }))
                    return;
            }
            // The last block may be shorter. The callback gets a count of samples over all
            // channels, not of bytes or frames.
            size_t length = std::min(block_bytes, samples.size() - offset);
            m_on_data(samples.data() + offset, length / sample_size(config.format));
        }
    }

    // Shared ownership lets the stream play on after its device is gone.
    std::shared_ptr<WavAudio const> m_audio;
    InputDataCallback m_on_data;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopped { false };
    std::thread m_thread;
};

// default_config() has to succeed before build_stream(), since it is what loads the audio.
class WavFileDevice final : public InputDevice {
public:
    explicit WavFileDevice(std::filesystem::path file)
        : m_file(std::move(file))
    {
    }

    Result<InputConfig> default_config() override
    {
        auto audio = read_wav_file(m_file);
        if (!audio)
            return audio.error();
        // Each call reads the file anew; streams built earlier keep the audio they started with.
        m_audio = std::make_shared<WavAudio const>(std::move(*audio));
        return m_audio->config;
    }

    Result<std::unique_ptr<InputStream>> build_stream(InputConfig const& config, InputDataCallback on_data, InputErrorCallback) override
    {
        if (!m_audio || config.channels != m_audio->config.channels || config.sample_rate != m_audio->config.sample_rate || config.format != m_audio->config.format)
            return make_error("the stream must use the file's own configuration");
        return std::unique_ptr<InputStream>(std::make_unique<WavFileStream>(m_audio, std::move(on_data)));
    }

private:
    std::filesystem::path m_file;
    std::shared_ptr<WavAudio const> m_audio;
};

}

Result<WavAudio> read_wav_file(std::filesystem::path const& file)
{
    std::ifstream input(file, std::ios::binary);
    if (!input)
        return make_error("cannot open " + file.string());
    std::string bytes { std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>() };
    if (input.bad())
        return make_error("cannot read " + file.string());
    return parse_wav(bytes);
}

std::unique_ptr<InputDevice> WavFileBackend::default_input_device()
{
    // With an error code, a path that cannot be examined counts as no microphone instead of
    // throwing. The contents are looked at only in default_config().
    std::error_code error;
    if (!std::filesystem::is_regular_file(m_file, error))
        return nullptr;
    return std::make_unique<WavFileDevice>(m_file);
}

}
