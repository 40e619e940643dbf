#include "app/cli/printable_stream.h"

#include "io/printable_text.h"

namespace larkvault {

namespace {

// Where a character cut at the end of `text` begins, or text.size() when the text
// ends with a whole character (or with bytes no further write can complete).
std::size_t CutCharacterStart(const std::string& text) {
    for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xC0) == 0x80) {
            continue;  // a continuation byte: its lead lies further back
        }
        const std::size_t length = byte >= 0xF5   ? 1
                                   : byte >= 0xF0 ? 4
                                   : byte >= 0xE0 ? 3
                                   : byte >= 0xC0 ? 2
                                                  : 1;
        return length > back ? text.size() - back : text.size();
    }
    return text.size();
}

}  // namespace

PrintableStreamBuf::~PrintableStreamBuf() {
    Pass({}, true);
    m_target->pubsync();
}

bool PrintableStreamBuf::Pass(std::string text, bool final) {
    text.insert(0, m_pending);
    m_pending.clear();
    const std::size_t whole = final ? text.size() : CutCharacterStart(text);
    m_pending = text.substr(whole);
    text.resize(whole);
    // The program ends its lines with a line break at the end of a write: a name
    // is written whole, so a line break inside a write is part of a name.
    const bool endsLine = !text.empty() && text.back() == '\n';
    std::string printable =
        PrintableText(endsLine ? std::string_view(text).substr(0, text.size() - 1) : text);
    if (endsLine) {
        printable += '\n';
    }
    return m_target->sputn(printable.data(), static_cast<std::streamsize>(printable.size())) ==
           static_cast<std::streamsize>(printable.size());
}

PrintableStreamBuf::int_type PrintableStreamBuf::overflow(int_type ch) {
    if (traits_type::eq_int_type(ch, traits_type::eof())) {
        return traits_type::not_eof(ch);
    }
    return Pass(std::string(1, traits_type::to_char_type(ch)), false) ? ch : traits_type::eof();
}

std::streamsize PrintableStreamBuf::xsputn(const char* text, std::streamsize count) {
    return Pass(std::string(text, static_cast<std::size_t>(count)), false) ? count : 0;
}

int PrintableStreamBuf::sync() {
    return m_target->pubsync();
}

}  // namespace larkvault
