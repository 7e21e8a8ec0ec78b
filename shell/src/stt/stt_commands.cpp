#include "stt/stt_commands.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/use_future.hpp>

#include "stt/audio_input.h"
#include "stt/mic_capture.h"
#include "stt/realtime_session.h"
#include "stt/receiver_task.h"
#include "stt/sender_task.h"
#include "stt/session_messages.h"
#include "stt/transcription_socket.h"

namespace orvane::stt {

namespace asio = boost::asio;

Result<Json> stt_rt_start(App& app, RtState& state, std::string const& api_key, std::string const& model)
{
    uint64_t number;
    {
        std::lock_guard lock(state.mutex);
        // A session that ended by itself still holds the slot until it is stopped.
        if (state.session)
            return make_error("이미 녹음 중입니다");
        number = state.next_session_number++;
    }

    auto connected = connect_transcription_socket(app.runtime().async_pool(), api_key);
    if (!connected)
        return connected.error();
    auto socket = std::move(*connected);

    auto configured = asio::co_spawn(socket->executor(), socket->send_text(session_update_message(model)), asio::use_future).get();
    if (!configured)
        return make_error("세션 설정 전송 실패: " + configured.error().message);

    // Already on the pool, so the microphone is opened right here; a failure drops the connection.
    auto capture = start_mic_capture(audio_backend_from_environment(), PCM_RATE);
    if (!capture)
        return capture.error();

    auto sender_stop = std::make_shared<SenderStop>(socket->executor());
    asio::co_spawn(socket->executor(), stt_sender_task(app, number, socket, capture->buffer, sender_stop), asio::detached);
    asio::co_spawn(socket->executor(), stt_receiver_task(app, number, socket), asio::detached);

    auto session = std::make_shared<RealtimeSession>(std::move(capture->stop), std::move(sender_stop));
    {
        std::lock_guard lock(state.mutex);
        // Two overlapping starts both get here; the later one wins and the earlier one is released
        // (which stops it) once the lock is given up.
        session.swap(state.session);
    }
    return Json(number);
}

Result<Json> stt_rt_stop(RtState& state)
{
    std::shared_ptr<RealtimeSession> session;
    {
        std::lock_guard lock(state.mutex);
        session = std::move(state.session);
    }
    if (session)
        session->stop();
    return Json(nullptr);
}

}
