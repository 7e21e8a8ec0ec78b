#include "git_report/remote_address.h"

#include <algorithm>
#include <array>

namespace orvane::git_report {

namespace {

std::array<std::string_view, 4> const ALLOWED_SCHEMES { "http", "https", "ssh", "git" };

bool has_blank_or_control(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7F;
    });
}

// The host (after any "user@") must not look like an option to ssh or to git.
bool is_safe_host_part(std::string_view user_and_host)
{
    if (user_and_host.empty() || user_and_host.front() == '-')
        return false;
    auto at = user_and_host.rfind('@');
    if (at == std::string_view::npos)
        return true;
    auto host = user_and_host.substr(at + 1);
    return !host.empty() && host.front() != '-';
}

bool is_allowed_url(std::string_view scheme, std::string_view rest)
{
    if (std::find(ALLOWED_SCHEMES.begin(), ALLOWED_SCHEMES.end(), scheme) == ALLOWED_SCHEMES.end())
        return false;
    auto authority = rest.substr(0, rest.find('/'));
    return is_safe_host_part(authority);
}

// "[user@]host:path": git's scp-like form, used only when no "/" comes before the first ":".
bool is_allowed_scp_like(std::string_view address)
{
    auto colon = address.find(':');
    if (colon == std::string_view::npos)
        return false;
    auto user_and_host = address.substr(0, colon);
    auto path = address.substr(colon + 1);
    // "name::address" asks git for a remote helper, ext:: runs commands.
    if (user_and_host.find('/') != std::string_view::npos || path.empty() || path.front() == ':')
        return false;
    return is_safe_host_part(user_and_host);
}

}

bool is_allowed_remote_address(std::string_view address)
{
    if (address.empty() || address.front() == '-' || has_blank_or_control(address))
        return false;
    auto separator = address.find("://");
    if (separator != std::string_view::npos)
        return is_allowed_url(address.substr(0, separator), address.substr(separator + 3));
    return is_allowed_scp_like(address);
}

}
