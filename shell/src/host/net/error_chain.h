#pragma once

#include <string>
#include <vector>

namespace orvane::net {

// An error with the messages of its causes, outermost first.
struct ErrorChain {
    std::string message;
    std::vector<std::string> causes;
};

// One line: the message, then " ← " and each cause, leaving out a cause the text already ends with.
std::string error_chain_text(ErrorChain const& error);

}
