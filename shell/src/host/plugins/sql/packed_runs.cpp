#include "host/plugins/sql/packed_runs.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "host/url_codec.h"

namespace orvane::sql {

namespace {

enum class Tag : uint8_t { Null = 0, Integer = 1, Real = 2, Text = 3 };

// Reads the packed bytes front to back; every read checks that the bytes are there.
class Reader {
public:
    explicit Reader(std::string_view bytes)
        : m_rest(bytes)
    {
    }

    bool done() const { return m_rest.empty(); }

    template<typename T>
    bool read(T& value)
    {
        static_assert(std::endian::native == std::endian::little);
        if (m_rest.size() < sizeof(T))
            return false;
        std::memcpy(&value, m_rest.data(), sizeof(T));
        m_rest.remove_prefix(sizeof(T));
        return true;
    }

    bool read(size_t length, std::string_view& bytes)
    {
        if (m_rest.size() < length)
            return false;
        bytes = m_rest.substr(0, length);
        m_rest.remove_prefix(length);
        return true;
    }

private:
    std::string_view m_rest;
};

Error malformed(std::string const& why)
{
    return make_error("malformed packed statement batch: " + why);
}

Result<Json> read_value(Reader& reader)
{
    uint8_t tag = 0;
    reader.read(tag);
    switch (static_cast<Tag>(tag)) {
    case Tag::Null:
        return Json(nullptr);
    case Tag::Integer: {
        int64_t number = 0;
        if (!reader.read(number))
            break;
        return Json(number);
    }
    case Tag::Real: {
        double number = 0;
        if (!reader.read(number))
            break;
        return Json(number);
    }
    case Tag::Text: {
        uint32_t length = 0;
        std::string_view text;
        if (!reader.read(length) || !reader.read(length, text))
            break;
        if (!is_valid_utf8(text))
            return malformed("a text value is not UTF-8");
        return Json(std::string(text));
    }
    default:
        return malformed("unknown value tag " + std::to_string(tag));
    }
    return malformed("a value is cut short");
}

}

Result<Json> unpack_runs(std::string_view packed)
{
    Reader reader(packed);
    uint32_t length = 0;
    std::string_view header_text;
    if (!reader.read(length) || !reader.read(length, header_text))
        return malformed("the header is cut short");
    auto header = Json::parse(header_text.begin(), header_text.end(), nullptr, false);
    if (!header.is_object() || header.contains("values"))
        return malformed("the header is not an object without values");
    Json values = Json::array();
    while (!reader.done()) {
        auto value = read_value(reader);
        if (!value)
            return value.error();
        values.push_back(std::move(*value));
    }
    header["values"] = std::move(values);
    return header;
}

}
