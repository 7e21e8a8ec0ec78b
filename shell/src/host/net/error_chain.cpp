/*
 * Flattens an ErrorChain into one line of text.
 */
#include "host/net/error_chain.h"

namespace orvane::net {

std::string error_chain_text(ErrorChain const& error)
{
    std::string text = error.message;
    for (auto const& cause : error.causes) {
        // "send failed: timeout" with the causes "timeout" and "no route" gives "send failed:
        // timeout ← no route".
        if (text.size() >= cause.size() && text.compare(text.size() - cause.size(), cause.size(), cause) == 0)
            continue;
        text += " \u2190 " + cause;
    }
    return text;
}

}
