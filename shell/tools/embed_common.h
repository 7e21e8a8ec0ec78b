#pragma once

#include <fstream>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

// Shared by the build-time generators that turn files into C++ source.

inline std::string read_whole_file(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes bytes as a string_view expression built from octal-escaped chunks, which compilers take
// at any length and which keeps embedded NUL bytes.
inline void write_bytes_literal(std::ostream& out, std::string_view bytes)
{
    out << "std::string_view(\"";
    size_t column = 0;
    for (unsigned char c : bytes) {
        if (column >= 120) {
            out << "\"\n\"";
            column = 0;
        }
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
            out << static_cast<char>(c);
            column += 1;
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\%03o", c);
            out << buffer;
            column += 4;
        }
    }
    out << "\", " << bytes.size() << ")";
}

inline void write_file_if_changed(std::string const& path, std::string const& content)
{
    {
        std::ifstream existing(path, std::ios::binary);
        if (existing) {
            std::string old((std::istreambuf_iterator<char>(existing)), std::istreambuf_iterator<char>());
            if (old == content)
                return;
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot write " + path);
    out << content;
}
