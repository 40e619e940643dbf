/*
 * Expands printf-like placeholders against typed arguments. FormatText scans for '%', and ReadSpec
 * parses the flags, width, precision and conversion. AppendArgument then checks the argument's
 * variant type and renders it through IntegerBody, FloatBody or the text itself, padding by
 * character count. Arguments are used strictly left to right. An unknown conversion, a type
 * mismatch or a count mismatch throws EFormatError quoting the format text. FormatPlaceholders
 * reuses ReadSpec to list the conversion letters without any arguments.
 */
#include "log/format.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <string>

namespace larkvault {

namespace {

// Width and precision come from translated texts, which are outside input: a
// huge width must not make us allocate gigabytes.
constexpr std::size_t kMaxWidth = 1024;

// One parsed placeholder; hasPrecision is kept apart because precision 0 means something different
// from no precision at all.
struct Spec {
    bool leftAlign = false;
    std::size_t width = 0;
    bool hasPrecision = false;
    std::size_t precision = 0;
    char conversion = 0;
};

[[noreturn]] void Fail(std::string_view format, const std::string& what) {
    throw EFormatError("Format text \"" + std::string(format) + "\": " + what);
}

// Reads decimal digits from pos and leaves pos on the first non-digit; no digits gives 0. The cap
// is tested after each digit, so "1025" fails on its fourth digit and the value never grows large
// enough to overflow.
std::size_t ReadNumber(std::string_view format, std::size_t& pos) {
    std::size_t value = 0;
    while (pos < format.size() && format[pos] >= '0' && format[pos] <= '9') {
        value = value * 10 + static_cast<std::size_t>(format[pos] - '0');
        if (value > kMaxWidth) {
            Fail(format, "width or precision larger than " + std::to_string(kMaxWidth));
        }
        ++pos;
    }
    return value;
}

// Reads the placeholder that starts after the '%' at pos; leaves pos after it.
Spec ReadSpec(std::string_view format, std::size_t& pos) {
    Spec spec;
    while (pos < format.size() && format[pos] == '-') {
        spec.leftAlign = true;
        ++pos;
    }
    // A '-' with no digits after it still sets leftAlign but leaves width 0, so nothing is padded.
    spec.width = ReadNumber(format, pos);
    if (pos < format.size() && format[pos] == '.') {
        ++pos;
        spec.hasPrecision = true;
        spec.precision = ReadNumber(format, pos);
    }
    // Reached for a text ending in "%", "%-5" or "%.2": no byte is left to be the conversion
    // letter.
    if (pos >= format.size()) {
        Fail(format, "placeholder at the end is incomplete");
    }
    spec.conversion = format[pos++];
    return spec;
}

// Bytes of the form 10xxxxxx continue a UTF-8 sequence; every other byte starts a character.
bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Widths count characters, not bytes, so that UTF-8 texts line up.
std::size_t CharCount(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        if (!IsContinuationByte(c)) {
            ++count;
        }
    }
    return count;
}

// The first maxChars characters of text, never cutting a character in half.
std::string_view FirstChars(std::string_view text, std::size_t maxChars) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsContinuationByte(text[i])) {
            // Tested before counting, so for "aéb" with maxChars 2 the cut falls at the lead byte
            // of b, giving "aé" with both bytes of é; maxChars 0 gives an empty view.
            if (chars == maxChars) {
                return text.substr(0, i);
            }
            ++chars;
        }
    }
    return text;
}

void AppendPadded(std::string& out, std::string_view body, const Spec& spec) {
    const std::size_t length = CharCount(body);
    // Width 5 on "é" (2 bytes, 1 character) adds 4 spaces; a body already wider than the width is
    // kept whole.
    const std::size_t padding = spec.width > length ? spec.width - length : 0;
    if (!spec.leftAlign) {
        out.append(padding, ' ');
    }
    out.append(body);
    if (spec.leftAlign) {
        out.append(padding, ' ');
    }
}

std::string IntegerBody(std::int64_t value, const Spec& spec) {
    std::array<char, 32> buffer{};
    bool negative = false;
    std::to_chars_result result{};
    switch (spec.conversion) {
        case 'd':
            negative = value < 0;
            // The magnitude of INT64_MIN only fits an unsigned 64-bit integer.
            result = std::to_chars(
                buffer.data(), buffer.data() + buffer.size(),
                negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value));
            break;
        // Here a negative value prints as its unsigned 64-bit wrap-around, so -1 gives
        // 18446744073709551615.
        case 'u':
            result = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                   static_cast<std::uint64_t>(value));
            break;
        // Reached only for 'x' and 'X', since AppendArgument sends no other conversion here;
        // negatives show their 64-bit two's-complement pattern.
        default:
            result = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                   static_cast<std::uint64_t>(value), 16);
            break;
    }
    // 32 bytes hold the longest output, 20 decimal or 16 hex digits, so result.ptr marks the end
    // of the digits.
    std::string digits(buffer.data(), result.ptr);
    if (spec.conversion == 'X') {
        for (char& c : digits) {
            if (c >= 'a' && c <= 'f') {
                c = static_cast<char>(c - 'a' + 'A');
            }
        }
    }
    if (spec.hasPrecision) {
        // As in C: the precision of an integer is its least number of digits.
        if (spec.precision == 0 && value == 0) {
            digits.clear();
        } else if (digits.size() < spec.precision) {
            digits.insert(0, spec.precision - digits.size(), '0');
        }
    }
    return negative ? "-" + digits : digits;
}

std::string FloatBody(double value, const Spec& spec) {
    // Room for the largest double in fixed notation with the largest precision.
    std::array<char, 400 + kMaxWidth> buffer{};
    // 6 is the default precision of C's %f, so 1.5 prints as "1.500000".
    const int precision = spec.hasPrecision ? static_cast<int>(spec.precision) : 6;
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, precision);
    return std::string(buffer.data(), result.ptr);
}

const char* TypeName(const FormatArg& arg) {
    switch (arg.Value().index()) {
        case 0:
            return "an integer";
        case 1:
            return "a floating-point number";
        default:
            return "a text";
    }
}

[[noreturn]] void FailMismatch(std::string_view format, const Spec& spec, const FormatArg& arg,
                               std::size_t argNumber, const char* wanted) {
    Fail(format, "argument " + std::to_string(argNumber) + " is " + TypeName(arg) + " where %" +
                     spec.conversion + " needs " + wanted);
}

void AppendArgument(std::string& out, std::string_view format, const Spec& spec, const FormatArg& arg,
                    std::size_t argNumber) {
    const auto& value = arg.Value();
    switch (spec.conversion) {
        case 's': {
            const auto* text = std::get_if<std::string_view>(&value);
            if (text == nullptr) {
                FailMismatch(format, spec, arg, argNumber, "a text");
            }
            // Precision cuts the text by characters before padding, so %5.2s of "abc" gives "
            // ab".
            AppendPadded(out, spec.hasPrecision ? FirstChars(*text, spec.precision) : *text, spec);
            break;
        }
        case 'd':
        case 'u':
        case 'x':
        case 'X': {
            const auto* number = std::get_if<std::int64_t>(&value);
            if (number == nullptr) {
                FailMismatch(format, spec, arg, argNumber, "an integer");
            }
            AppendPadded(out, IntegerBody(*number, spec), spec);
            break;
        }
        case 'f': {
            const auto* number = std::get_if<double>(&value);
            if (number == nullptr) {
                FailMismatch(format, spec, arg, argNumber, "a floating-point number");
            }
            AppendPadded(out, FloatBody(*number, spec), spec);
            break;
        }
        default:
            Fail(format, std::string("unknown placeholder %") + spec.conversion);
    }
}

}  // namespace

std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args) {
    std::string out;
    // 16 bytes per argument is only a guess at its rendered size; the string grows past it as
    // needed.
    out.reserve(format.size() + 16 * args.size());
    auto nextArg = args.begin();
    std::size_t pos = 0;
    while (pos < format.size()) {
        const std::size_t percent = format.find('%', pos);
        if (percent == std::string_view::npos) {
            out.append(format.substr(pos));
            break;
        }
        out.append(format.substr(pos, percent - pos));
        pos = percent + 1;
        if (pos < format.size() && format[pos] == '%') {
            out.push_back('%');
            ++pos;
            continue;
        }
        const Spec spec = ReadSpec(format, pos);
        // The placeholder is parsed first, so an incomplete one at the end is reported before a
        // missing argument.
        if (nextArg == args.end()) {
            Fail(format, "more placeholders than the " + std::to_string(args.size()) + " argument(s) given");
        }
        const auto argNumber = static_cast<std::size_t>(nextArg - args.begin()) + 1;
        AppendArgument(out, format, spec, *nextArg, argNumber);
        ++nextArg;
    }
    // Extra arguments are an error too, checked only once the whole text has been read.
    if (nextArg != args.end()) {
        Fail(format, "fewer placeholders than the " + std::to_string(args.size()) + " argument(s) given");
    }
    return out;
}

std::string FormatPlaceholders(std::string_view format) {
    std::string conversions;
    std::size_t pos = 0;
    // Checks no conversion letter, so "%q" yields "q" here where FormatText would throw.
    while ((pos = format.find('%', pos)) != std::string_view::npos) {
        ++pos;
        if (pos < format.size() && format[pos] == '%') {
            ++pos;
            continue;
        }
        conversions.push_back(ReadSpec(format, pos).conversion);
    }
    return conversions;
}

}  // namespace larkvault
