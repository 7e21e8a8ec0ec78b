/*
 * Takes an attachment from a command request and stores it in the vault. The request comes in one
 * of two forms, raw bytes with the path in a header or a JSON object with base64 text, and
 * read_payload reduces both to one path and one byte string. The path is not judged here;
 * save_attachment_file does that before it touches the disk.
 */
#include "vault/attachment_file.h"
#include "host/base64.h"
#include "vault/vault_commands.h"
#include "vault/vault_root.h"

namespace orvane::vault {

namespace {

// Tab and visible ASCII only: what an HTTP header can carry unchanged.
bool is_header_text(std::string const& text)
{
    for (unsigned char c : text) {
        if (c != '\t' && (c < 0x20 || c > 0x7E))
            return false;
    }
    return true;
}

struct AttachmentPayload {
    std::string path;
    std::string bytes;
};

Result<AttachmentPayload> read_payload(CommandRequest const& request)
{
    if (request.has_bytes()) {
        auto const* path = request.header("rel-path");
        // A header that is absent and one with other characters get the same error.
        if (!path || !is_header_text(*path))
            return make_error("rel-path 헤더가 없습니다");
        return AttachmentPayload { *path, std::get<Bytes>(request.payload).data };
    }
    auto const* json = request.json();
    // Returns a pointer into the request's JSON, valid only while the request lives, and null when
    // the body is no object or the member is no string.
    auto member = [&](char const* name) -> std::string const* {
        if (!json || !json->is_object())
            return nullptr;
        auto it = json->find(name);
        return it != json->end() && it->is_string() ? it->get_ptr<std::string const*>() : nullptr;
    };
    auto const* path = member("rel_path");
    if (!path)
        return make_error("rel_path가 없습니다");
    auto const* data = member("data_base64");
    if (!data)
        return make_error("data_base64가 없습니다");
    auto bytes = decode_base64(*data);
    if (!bytes)
        return make_error("base64 해석 실패: " + bytes.error().message);
    return AttachmentPayload { *path, std::move(*bytes) };
}

}

Result<Json> save_attachment(App& app, CommandRequest const& request)
{
    auto payload = read_payload(request);
    if (!payload)
        return payload.error();
    auto root = resolve_vault_root(app.paths());
    if (!root)
        return root.error();
    auto saved = save_attachment_file(*root, payload->path, payload->bytes);
    if (!saved)
        return saved.error();
    return Json(*saved);
}

}
