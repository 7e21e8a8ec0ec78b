#include "host/window/message_bridge.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <string_view>

#include <webkit2/webkit2.h>

#include "host/base64.h"
#include "host/glib_handles.h"
#include "host/router.h"
#include "host/window/main_thread.h"

namespace orvane {

namespace {

std::string text_of(JSCValue* value)
{
    GCharPtr text(jsc_value_to_string(value));
    return text ? text.get() : "";
}

std::string string_property(JSCValue* object, char const* name)
{
    GObjectPtr<JSCValue> value { jsc_value_object_get_property(object, name) };
    return jsc_value_is_string(value.get()) ? text_of(value.get()) : std::string {};
}

Headers headers_of(JSCValue* message)
{
    Headers headers;
    GObjectPtr<JSCValue> given { jsc_value_object_get_property(message, "headers") };
    if (!jsc_value_is_object(given.get()))
        return headers;
    GStrvPtr names(jsc_value_object_enumerate_properties(given.get()));
    for (gchar** name = names.get(); name && *name; ++name) {
        std::string lower(*name);
        for (auto& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        headers[lower] = string_property(given.get(), *name);
    }
    return headers;
}

// Keeps the command name one path segment, as the page's encodeURIComponent would.
std::string encoded_segment(std::string_view name)
{
    std::string out;
    for (unsigned char c : name) {
        if (std::isalnum(c) || std::string_view("-_.!~*'():|").find(static_cast<char>(c)) != std::string_view::npos) {
            out.push_back(static_cast<char>(c));
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            out += escaped;
        }
    }
    return out;
}

// The origin of a page address; a page of another origin is refused by the router.
std::string origin_of(char const* uri)
{
    GUriPtr parsed(uri ? g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr) : nullptr);
    if (!parsed)
        return "null";
    auto const* host = g_uri_get_host(parsed.get());
    std::string origin = std::string(g_uri_get_scheme(parsed.get())) + "://" + (host ? host : "");
    if (g_uri_get_port(parsed.get()) != -1)
        origin += ":" + std::to_string(g_uri_get_port(parsed.get()));
    return origin;
}

// The view's origin, parsed again only when its address changes, so a navigation to another page
// is seen by the very next call.
class PageOrigin {
public:
    std::string const& of(WebKitWebView* view)
    {
        char const* uri = webkit_web_view_get_uri(view);
        std::string_view address = uri ? uri : "";
        if (!m_parsed || address != m_uri) {
            m_uri = address;
            m_origin = origin_of(uri);
            m_parsed = true;
        }
        return m_origin;
    }

private:
    bool m_parsed { false };
    std::string m_uri;
    std::string m_origin;
};

struct BridgeTarget {
    WebKitWebView* view;
    Router* router;
    PageOrigin origin; // used on the GTK thread only
};

void set_property(JSCValue* object, char const* name, GObjectPtr<JSCValue> value)
{
    jsc_value_object_set_property(object, name, value.get());
}

// A small JSON call comes as one string, "<command>\n<body>", which costs the least to carry and
// to read; any other as {cmd, headers, body}, or {cmd, headers, base64} for a bytes payload: a
// buffer in a script message reaches the shell as an empty object, text arrives intact.
Result<HttpRequest> request_of(JSCValue* message)
{
    HttpRequest request;
    request.method = "POST";
    std::string command;
    if (jsc_value_is_string(message)) {
        GCharPtr text(jsc_value_to_string(message));
        std::string_view whole = text ? text.get() : "";
        auto end = std::min(whole.find('\n'), whole.size());
        command = whole.substr(0, end);
        request.body = whole.substr(std::min(end + 1, whole.size()));
        request.headers["content-type"] = "application/json";
    } else {
        command = string_property(message, "cmd");
        request.headers = headers_of(message);
        GObjectPtr<JSCValue> bytes { jsc_value_object_get_property(message, "base64") };
        if (jsc_value_is_string(bytes.get())) {
            auto decoded = decode_base64(text_of(bytes.get()));
            if (!decoded)
                return make_error("invalid bytes payload: " + decoded.error().message);
            request.body = std::move(*decoded);
        } else {
            request.body = string_property(message, "body");
        }
    }
    request.target = std::string(IPC_PREFIX) + encoded_segment(command);
    return request;
}

// Most calls succeed with JSON, so that answer goes back as its text alone; any other as
// {status, type, body}, and raw bytes as {status, type, base64}, since neither a bare ArrayBuffer
// nor one inside an object reaches the page as one.
GObjectPtr<JSCValue> answer_value(JSCContext* context, HttpResponse const& response)
{
    bool const raw = response.status == 200 && response.content_type.starts_with("application/octet-stream");
    std::string const encoded = raw ? encode_base64(response.body) : std::string {};
    std::string const& text = raw ? encoded : response.body;
    GBytesPtr bytes(g_bytes_new(text.data(), text.size()));
    GObjectPtr<JSCValue> body { jsc_value_new_string_from_bytes(context, bytes.get()) };
    if (response.status == 200 && response.content_type == "application/json")
        return body;
    GObjectPtr<JSCValue> answer { jsc_value_new_object(context, nullptr, nullptr) };
    set_property(answer.get(), "status", GObjectPtr<JSCValue> { jsc_value_new_number(context, response.status) });
    set_property(answer.get(), "type", GObjectPtr<JSCValue> { jsc_value_new_string(context, response.content_type.c_str()) });
    set_property(answer.get(), raw ? "base64" : "body", std::move(body));
    return answer;
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data)
{
    auto* target = static_cast<BridgeTarget*>(data);
    auto request = request_of(message);
    if (!request) {
        auto refused = to_http_response(CommandAnswer::error(request.error().message));
        webkit_script_message_reply_return_value(reply, answer_value(jsc_value_get_context(message), refused).get());
        return TRUE;
    }
    request->headers["host"] = "localhost";
    request->headers["origin"] = target->origin.of(target->view);

    // Both stay alive until the answer, which may come from another thread.
    std::shared_ptr<WebKitScriptMessageReply> kept_reply(webkit_script_message_reply_ref(reply), webkit_script_message_reply_unref);
    std::shared_ptr<JSCContext> context(JSC_CONTEXT(g_object_ref(jsc_value_get_context(message))), g_object_unref);
    target->router->handle(std::move(*request), [kept_reply, context](HttpResponse response) {
        on_main_thread([kept_reply, context, response = std::move(response)] {
            webkit_script_message_reply_return_value(kept_reply.get(), answer_value(context.get(), response).get());
        });
    });
    return TRUE;
}

}

void connect_message_bridge(WebKitWebView* view, Router& router)
{
    auto* manager = webkit_web_view_get_user_content_manager(view);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, MESSAGE_BRIDGE_HANDLER, nullptr);
    std::string signal = std::string("script-message-with-reply-received::") + MESSAGE_BRIDGE_HANDLER;
    g_signal_connect_data(manager, signal.c_str(), G_CALLBACK(on_message), new BridgeTarget { view, &router },
        [](gpointer data, GClosure*) { delete static_cast<BridgeTarget*>(data); }, GConnectFlags {});
}

}
