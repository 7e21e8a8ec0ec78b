/*
 * Runs microphone capture on a detached thread that opens the device, builds the stream and keeps
 * it alive while it sleeps on a latch. The starter waits for the thread's start report through a
 * promise, then hands its caller the latch's sending end and the sample buffer. From then on the
 * backend's callback mixes each block down to mono, resamples it and appends it to that buffer.
 * Releasing the latch wakes the thread, which destroys the stream and so ends the callbacks.
 */
#include "stt/mic_capture.h"

#include <future>
#include <iostream>
#include <span>
#include <system_error>
#include <thread>

#include "stt/resampler.h"

namespace orvane::stt {

void CaptureStopLatch::release()
{
    {
        std::lock_guard lock(m_mutex);
        m_is_released = true;
    }
    // Notified after the lock is dropped, so a woken waiter need not block on the mutex at once.
    m_released.notify_all();
}

void CaptureStopLatch::wait()
{
    std::unique_lock lock(m_mutex);
    // Testing the flag covers a release that came before the wait as well as spurious wake-ups.
    m_released.wait(lock, [this] { return m_is_released; });
}

namespace {

using StartReport = std::promise<Result<void>>;

template<typename Sample>
InputDataCallback mic_data_callback(unsigned channels, ResamplerState resampler, std::shared_ptr<PcmBuffer> buffer)
{
    // The callback is the resampler's only user, and the backend calls it from one thread at a time.
    return [channels, resampler, buffer = std::move(buffer)](void const* samples, size_t count) mutable {
        // count covers all channels: 960 stereo samples become 480 mono values.
        auto mono = downmix_to_mono(std::span(static_cast<Sample const*>(samples), count), channels);
        buffer->append([&](std::vector<int16_t>& out) { resample_into(resampler, mono, out); });
    };
}

void mic_error_callback(std::string const& message)
{
    std::cerr << "[stt] 입력 스트림 오류: " << message << std::endl;
}

Result<InputDataCallback> data_callback_for(InputConfig const& config, unsigned target_rate, std::shared_ptr<PcmBuffer> buffer)
{
    auto resampler = make_resampler(config.sample_rate, target_rate);
    // Each case fixes the type the raw block is read as, so it must match the format the stream is
    // built with.
    switch (config.format) {
    case SampleFormat::F32: return mic_data_callback<float>(config.channels, resampler, std::move(buffer));
    case SampleFormat::I16: return mic_data_callback<int16_t>(config.channels, resampler, std::move(buffer));
    case SampleFormat::U16: return mic_data_callback<uint16_t>(config.channels, resampler, std::move(buffer));
    default: return make_error("지원하지 않는 샘플 형식입니다: " + std::string(sample_format_name(config.format)));
    }
}

Result<std::unique_ptr<InputStream>> open_default_input(AudioBackend& backend, std::shared_ptr<PcmBuffer> buffer, unsigned target_rate)
{
    auto device = backend.default_input_device();
    if (!device)
        return make_error("사용할 수 있는 마이크를 찾지 못했습니다");
    auto config = device->default_config();
    if (!config)
        return make_error("마이크 설정을 읽지 못했습니다: " + config.error().message);
    auto on_data = data_callback_for(*config, target_rate, std::move(buffer));
    if (!on_data)
        return on_data.error();
    auto stream = device->build_stream(*config, std::move(*on_data), mic_error_callback);
    if (!stream)
        return make_error("마이크 스트림 생성 실패: " + stream.error().message);
    if (auto started = (*stream)->start(); !started)
        return make_error("마이크 스트림 시작 실패: " + started.error().message);
    return stream;
}

// Opens the stream and reports how that went (a failed attempt has released the device by
// then), then holds the stream until the latch is released.
void run_mic_capture(std::shared_ptr<AudioBackend> backend, StartReport report, std::shared_ptr<CaptureStopLatch> stop,
    std::shared_ptr<PcmBuffer> buffer, unsigned target_rate)
{
    auto stream = open_default_input(*backend, std::move(buffer), target_rate);
    if (!stream) {
        report.set_value(stream.error());
        return;
    }
    // A starter that gave up has already released the latch, so this returns at once.
    report.set_value(Result<void> {});
    stop->wait();
}

}

Result<MicCapture> start_mic_capture(std::shared_ptr<AudioBackend> backend, unsigned target_rate, std::chrono::steady_clock::duration start_limit)
{
    auto latch = std::make_shared<CaptureStopLatch>();
    // Declared before anything can fail: every early return below destroys it, which releases the
    // latch and lets a late capture thread finish.
    CaptureStopSender stop(latch);
    auto buffer = std::make_shared<PcmBuffer>();
    StartReport report;
    auto reported = report.get_future();
    try {
        // The buffer is copied rather than moved because the returned MicCapture shares it with
        // the thread.
        std::thread(run_mic_capture, std::move(backend), std::move(report), std::move(latch), buffer, target_rate).detach();
    } catch (std::system_error const& error) {
        return make_error(std::string("마이크 스트림 생성 실패: ") + error.what());
    }

    // A thread that ended without reporting leaves a broken promise, which counts as no report.
    auto const time_out = "마이크 초기화가 5초 안에 끝나지 않았습니다";
    if (reported.wait_for(start_limit) != std::future_status::ready)
        return make_error(time_out);
    try {
        if (auto started = reported.get(); !started)
            return started.error();
    } catch (std::future_error const&) {
        return make_error(time_out);
    }
    // The move empties the local sender, so its destructor finds no latch and the capture goes on.
    return MicCapture { std::move(stop), std::move(buffer) };
}

}
