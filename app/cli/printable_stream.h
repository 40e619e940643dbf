#pragma once

#include <streambuf>
#include <string>

namespace larkvault {

// The command line's text output: passes everything on to `target` as
// PrintableText, so that file names, rule names and settings values can neither
// drive the terminal nor forge a line of it. A line break passes only as the last
// byte of a write: the program writes a name whole and ends its lines after it, so
// a line break inside a write came from a name. Text of many lines is therefore
// written a line at a time. Unbuffered, so that its text keeps its order with
// what is written to `target` directly (the progress bar's own control
// sequences); only the bytes of a character cut between two writes wait for the
// next one.
class PrintableStreamBuf final : public std::streambuf {
public:
    explicit PrintableStreamBuf(std::streambuf* target) : m_target(target) {}
    ~PrintableStreamBuf() override;
    PrintableStreamBuf(const PrintableStreamBuf&) = delete;
    PrintableStreamBuf& operator=(const PrintableStreamBuf&) = delete;

protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    bool Pass(std::string text, bool final);

    std::streambuf* m_target;
    // The start of a character whose other bytes have not come yet.
    std::string m_pending;
};

}  // namespace larkvault
