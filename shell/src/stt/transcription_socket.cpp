/*
 * Opens the connection to the transcription service and turns each failure into a text for the
 * page. Control characters in the key are caught first, then a refusal for the key, then
 * everything else with its cause.
 */
#include "stt/transcription_socket.h"

#include <algorithm>

namespace orvane::stt {

namespace {

net::WebSocketAddress const ENDPOINT { "api.openai.com", 443, "/v1/realtime?intent=transcription" };
constexpr unsigned UNAUTHORIZED = 401;

}

bool header_value_allowed(std::string_view value)
{
    return std::all_of(value.begin(), value.end(), [](char byte) {
        // Where char is signed, bytes from 0x80 would be negative and fail the range test without
        // this cast. A line feed (0x0A) is refused, as it would end the header.
        auto code = static_cast<unsigned char>(byte);
        return code == '\t' || (code >= 0x20 && code != 0x7F);
    });
}

Result<std::shared_ptr<net::WebSocketConnection>> connect_transcription_socket(boost::asio::thread_pool& pool, std::string const& api_key,
    std::chrono::steady_clock::duration time_limit)
{
    auto authorization = "Bearer " + api_key;
    // Checked before any network activity, so a bad key never leaves the machine.
    if (!header_value_allowed(authorization))
        return make_error("API 키에 쓸 수 없는 문자가 있습니다");

    auto opened = net::WebSocketConnection::open(pool, ENDPOINT, { { "Authorization", authorization } }, time_limit);
    if (auto* failure = std::get_if<net::WebSocketOpenError>(&opened)) {
        // This status points at the key rather than the network, so it gets its own text.
        if (failure->refused_status == UNAUTHORIZED)
            return make_error("STT API 키가 올바르지 않습니다 (401)");
        return make_error("실시간 전사 서버 연결 실패: " + failure->message);
    }
    return std::get<std::shared_ptr<net::WebSocketConnection>>(std::move(opened));
}

}
