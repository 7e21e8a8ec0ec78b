/*
 * Reduces git's error output to one message for the user. The text is sanitized, then a lowercased
 * copy is searched for known phrases in table order, and the first hit returns its advice. With no
 * hit, the last non-blank line is returned in its original case, or a fixed message if there is
 * none.
 */
#include "git_report/git_failure_text.h"

#include <array>
#include <initializer_list>

#include "git_report/text_trim.h"
#include "host/ascii_text.h"
#include "host/url_codec.h"

namespace orvane::git_report {

namespace {

struct KnownCause {
    // One hit is enough. Keep these in lower case, since they are compared with lowercased text
    // and a capital letter would never match.
    std::initializer_list<std::string_view> words;
    std::string_view advice;
};

// First match wins: a refused key also reads "could not read from remote repository".
std::array<KnownCause, 4> const KNOWN_CAUSES { {
    { { "permission denied", "publickey" }, "SSH 인증에 실패했습니다. 이 PC의 SSH 키가 저장소에 등록돼 있는지 확인하세요." },
    { { "host key verification failed" }, "호스트 키 확인에 실패했습니다. 터미널에서 이 주소로 한 번 접속해 호스트 키를 승인하세요." },
    { { "could not resolve hostname", "connection refused", "connection timed out", "network is unreachable" },
        "저장소 서버에 연결할 수 없습니다. 네트워크와 주소를 확인하세요." },
    { { "repository not found", "does not exist", "not appear to be a git repository", "could not read from remote repository" },
        "저장소를 찾을 수 없습니다. 주소를 확인하세요." },
} };

// Returns a view into text, empty if all lines are blank: "a\nb\n\n" gives "b".
std::string_view last_non_blank_line(std::string_view text)
{
    std::string_view last;
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = trim_white_space(text.substr(0, end));
        if (!line.empty())
            last = line;
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return last;
}

}

std::string git_failure_text(std::string_view standard_error)
{
    auto decoded = sanitize_utf8(standard_error);
    auto lower = ascii_lower(decoded);
    for (auto const& cause : KNOWN_CAUSES) {
        for (auto word : cause.words) {
            if (lower.find(word) != std::string::npos)
                return std::string(cause.advice);
        }
    }
    auto last = last_non_blank_line(decoded);
    if (last.empty())
        return "git 명령이 실패했습니다.";
    return std::string(last);
}

}
