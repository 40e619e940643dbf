#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace larkvault {

// A format text whose placeholders do not fit the arguments given to it.
class EFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One typed argument of FormatText. Integers fill %d/%u/%x, texts fill %s.
class FormatArg {
public:
    template <typename T>
    requires std::is_integral_v<T> &&(!std::is_same_v<T, bool>)FormatArg(T value)
        : m_value(static_cast<std::int64_t>(value)) {}
    FormatArg(double value) : m_value(value) {}
    FormatArg(std::string_view value) : m_value(value) {}
    FormatArg(const std::string& value) : m_value(std::string_view(value)) {}
    FormatArg(const char* value) : m_value(std::string_view(value)) {}

    const std::variant<std::int64_t, double, std::string_view>& Value() const { return m_value; }

private:
    std::variant<std::int64_t, double, std::string_view> m_value;
};

// printf-like formatting with checked arguments: raises EFormatError when the
// number or the types of the arguments do not fit the placeholders.
std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args);

// The conversion letters of a format text's placeholders in order ("%d/%d" gives
// "dd"; "%%" is none), so that a translation can be held against its original.
// Raises EFormatError for a placeholder left incomplete at the end.
std::string FormatPlaceholders(std::string_view format);

}  // namespace larkvault
