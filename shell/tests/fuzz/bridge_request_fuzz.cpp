// The bridge's request reader: the guard, the command name and payload decoding, and the taking of
// page arguments. Input: "METHOD TARGET\nname: value\n...\n\nbody". Whatever arrives, the router
// answers once, and only a request with the run's token and host reaches a command.

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "host/app.h"
#include "host/router.h"
#include "lib/app_context.h"
#include "lib/command_arguments.h"

namespace {

constexpr char const* TOKEN = "0123456789abcdef0123456789abcdef";
constexpr char const* HOST = "127.0.0.1:4567";

struct Shell {
    // The router below is built from context and app, so both have to be declared before it.
    orvane::AppContext context = std::move(*orvane::build_app_context(orvane::embedded_assets()));
    orvane::App app { { "/nonexistent/data", "/nonexistent/config", "/nonexistent/data" } };
    orvane::stt::RtState state;
    orvane::Router router { app, *context.assets, context.authority, { TOKEN, HOST, "http://127.0.0.1:4567" } };
    bool ran_command = false;

    Shell()
    {
        // Takes arguments the way the dispatcher does, without running anything that touches files.
        router.set_own_commands([this](orvane::CommandRequest request, orvane::Responder responder) {
            // Set before the arguments are converted, so a request counts as having reached a
            // command even if its arguments are refused.
            ran_command = true;
            orvane::CommandCall call { app, state, request };
            auto command = [](std::string const& rel, std::vector<std::string> const& rels, orvane::CommandRequest const& whole) -> orvane::Result<orvane::Json> {
                return orvane::Json(rel.size() + rels.size() + whole.headers.size());
            };
            responder.answer(orvane::call_command(call, command, orvane::PageText { "rel" }, orvane::PageTextList { "rels" }, orvane::WholeRequest {}));
            return true;
        });
    }
};

// Turns arbitrary bytes into a request. "GET /x\nHost: a\n\nhi" gives method GET, target /x,
// header host = a and body hi. Without a blank line the body is empty; without a space the whole
// first line is the method and the target is /.
orvane::HttpRequest parse(std::string_view input)
{
    orvane::HttpRequest request;
    auto head_end = input.find("\n\n");
    auto head = input.substr(0, head_end);
    request.body = head_end == std::string_view::npos ? "" : std::string(input.substr(head_end + 2));
    auto line_end = head.find('\n');
    auto first = head.substr(0, line_end);
    auto space = first.find(' ');
    request.method = std::string(first.substr(0, space));
    request.target = space == std::string_view::npos ? "/" : std::string(first.substr(space + 1));
    // line_end is the newline before the next header line. It is moved on before the colon test,
    // so continue can't repeat a line, and npos after the last line ends the loop.
    while (line_end != std::string_view::npos) {
        head.remove_prefix(line_end + 1);
        line_end = head.find('\n');
        auto line = head.substr(0, line_end);
        auto colon = line.find(": ");
        if (colon == std::string_view::npos)
            continue;
        std::string name(line.substr(0, colon));
        for (auto& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Lowercase names make Host and HOST one key; the later line wins.
        request.headers[name] = std::string(line.substr(colon + 2));
    }
    return request;
}

}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    static Shell shell;
    auto request = parse(std::string_view(reinterpret_cast<char const*>(data), size));
    // Worked out here because the request is moved into the router below.
    bool const trusted = request.header("host") && *request.header("host") == HOST && request.header("x-orvane-token")
        && *request.header("x-orvane-token") == TOKEN;
    // The Shell lives on across inputs, so the flag left by the previous one has to be cleared.
    shell.ran_command = false;
    int answers = 0;
    shell.router.handle(std::move(request), [&](orvane::HttpResponse response) {
        ++answers;
        if (response.status < 100 || response.status > 599)
            std::abort();
    });
    // The count is read as soon as handle() returns, so a late answer counts as none. The rule
    // runs one way: a trusted request may still be answered without reaching a command.
    if (answers != 1 || (shell.ran_command && !trusted))
        std::abort();
    return 0;
}
