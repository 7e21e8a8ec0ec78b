#pragma once

#include <cstring>
#include <string>
#include <utility>
#include <variant>

namespace orvane {

// The text a failure carries to the page, unchanged. A failure the page must tell apart also
// carries a code (below), so the page never goes by the wording.
struct Error {
    std::string message;
    std::string code;
    // The errno value of a failed system call, for callers that tell a missing file from a refusal.
    int system_code { 0 };
};

// The thing asked for (a file, a row) does not exist.
inline constexpr char const* NOT_FOUND = "not_found";

inline Error make_error(std::string message) { return Error { std::move(message), {} }; }
inline Error make_coded_error(char const* code, std::string message) { return Error { std::move(message), code }; }
// A failed system call: the system's text for the errno value, and the value itself.
inline Error make_system_error(int system_code) { return Error { std::strerror(system_code), {}, system_code }; }

template<typename T>
class [[nodiscard]] Result {
public:
    Result(T value)
        : m_storage(std::in_place_index<0>, std::move(value))
    {
    }
    Result(Error error)
        : m_storage(std::in_place_index<1>, std::move(error))
    {
    }

    bool has_value() const { return m_storage.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& value() & { return std::get<0>(m_storage); }
    T const& value() const& { return std::get<0>(m_storage); }
    T&& value() && { return std::get<0>(std::move(m_storage)); }
    T& operator*() & { return value(); }
    T const& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    T const* operator->() const { return &value(); }

    Error const& error() const { return std::get<1>(m_storage); }

private:
    std::variant<T, Error> m_storage;
};

struct Unit { };

template<>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error)
        : m_error(std::move(error))
        , m_failed(true)
    {
    }

    bool has_value() const { return !m_failed; }
    explicit operator bool() const { return has_value(); }
    Error const& error() const { return m_error; }

private:
    Error m_error;
    bool m_failed { false };
};

}
