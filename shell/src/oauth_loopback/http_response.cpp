/*
 * Assembles a complete HTTP response in memory and sends it over a connected socket, looping until
 * the last byte is accepted or a send fails.
 */
#include "oauth_loopback/http_response.h"

#include <cerrno>
#include <string>

#include <sys/socket.h>

namespace orvane::oauth_loopback {

std::string_view const SUCCESS_PAGE
    = "<!doctype html><html><head><meta charset=\"utf-8\"><title>Orvane Note</title></head>"
      "<body style=\"font-family:sans-serif;display:flex;justify-content:center;padding-top:80px\">"
      "<div style=\"text-align:center\"><h2>인증이 완료되었습니다</h2><p>이 창을 닫고 앱으로 돌아가세요.</p></div>"
      "</body></html>";

void write_http_response(int connection, std::string_view status, std::string_view body)
{
    std::string response = "HTTP/1.1 ";
    response.append(status);
    response += "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: ";
    // Counted in bytes, as Content-Length requires; a Hangul syllable takes three in UTF-8.
    response += std::to_string(body.size());
    response += "\r\nConnection: close\r\n\r\n";
    response.append(body);

    std::string_view rest = response;
    while (!rest.empty()) {
        // MSG_NOSIGNAL: a browser that already hung up must not end the program with SIGPIPE.
        ssize_t sent = ::send(connection, rest.data(), rest.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return;
        // A send may take only part: with 300 bytes left and 200 sent, the next round offers the
        // remaining 100.
        rest.remove_prefix(static_cast<size_t>(sent));
    }
}

}
