/*
 * Decodes a binary statement batch into a JSON header and a list of values. Two readers advance
 * together: one over the tagged values, the other over the shared block of texts, from which each
 * text value cuts its piece. Lengths are checked before bytes are taken, and a batch that does not
 * use up both parts exactly is refused. Text values are views, so the packed bytes must outlive
 * the result.
 */
#include "host/plugins/sql/packed_runs.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "host/url_codec.h"

namespace orvane::sql {

namespace {

// The numbers are part of the packed format, so the side that packs the batch has to change with
// them.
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
        // The bytes are copied as they stand, which matches the little-endian format just on a
        // little-endian host; elsewhere the build stops here.
        static_assert(std::endian::native == std::endian::little);
        if (m_rest.size() < sizeof(T))
            return false;
        // Values follow one another without padding, so they may be unaligned; memcpy copes with
        // that where a cast pointer would not.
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

    // The next `units` UTF-16 code units of text already known to be UTF-8; false when the text
    // ends first or the last character would be cut in half.
    bool read_units(uint32_t units, std::string_view& text)
    {
        // Units and bytes differ: "é" is one unit but two bytes, and a character outside the basic
        // plane is two units and four bytes.
        size_t bytes = utf16_prefix_bytes(m_rest, units);
        return bytes != std::string_view::npos && read(bytes, text);
    }

private:
    std::string_view m_rest;
};

Error malformed(std::string const& why)
{
    return make_error("malformed packed statement batch: " + why);
}

Result<PackedValue> read_value(Reader& reader, Reader& texts)
{
    using Kind = PackedValue::Kind;
    uint8_t tag = 0;
    // The result can go unchecked because the caller's loop makes sure that at least one byte is
    // left.
    reader.read(tag);
    PackedValue value;
    switch (static_cast<Tag>(tag)) {
    case Tag::Null:
        return value;
    case Tag::Integer:
        value.kind = Kind::Integer;
        if (!reader.read(value.integer))
            break;
        return value;
    case Tag::Real:
        value.kind = Kind::Real;
        if (!reader.read(value.real))
            break;
        return value;
    case Tag::Text: {
        value.kind = Kind::Text;
        uint32_t units = 0;
        if (!reader.read(units))
            break;
        if (!texts.read_units(units, value.text))
            return malformed("a text value runs past the texts or splits a character");
        return value;
    }
    default:
        return malformed("unknown value tag " + std::to_string(tag));
    }
    // The cases whose number or count could not be read break out of the switch to here.
    return malformed("a value is cut short");
}

}

Result<PackedRuns> unpack_runs(std::string_view packed)
{
    Reader reader(packed);
    uint32_t length = 0;
    std::string_view header_text;
    // The order matters: the first read fills length, which the second then uses. The texts below
    // reuse the variable the same way.
    if (!reader.read(length) || !reader.read(length, header_text))
        return malformed("the header is cut short");
    // With exceptions turned off, bad JSON gives a discarded value, which is not an object and so
    // fails the next check.
    auto header = Json::parse(header_text.begin(), header_text.end(), nullptr, false);
    if (!header.is_object() || header.contains("values"))
        return malformed("the header is not an object without values");
    std::string_view text_bytes;
    if (!reader.read(length) || !reader.read(length, text_bytes))
        return malformed("the texts are cut short");
    // Checked once, so that cutting them needs only the lead bytes.
    if (!is_valid_utf8(text_bytes))
        return malformed("the texts are not UTF-8");
    Reader texts(text_bytes);
    PackedRuns batch { std::move(header), {} };
    while (!reader.done()) {
        auto value = read_value(reader, texts);
        if (!value)
            return value.error();
        batch.values.push_back(*value);
    }
    // Leftover text means the counts and the texts disagree, so earlier values may have been cut
    // in the wrong places.
    if (!texts.done())
        return malformed("texts are left over after the last value");
    return batch;
}

}
