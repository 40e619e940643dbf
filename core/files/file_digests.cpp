/*
 * Hashes a file in one pass through OpenSSL's EVP digest interface. TDigest owns one digest
 * context and turns each OpenSSL failure into a runtime_error naming the digest. DigestFile reads
 * 1 MiB chunks into a single buffer and feeds every enabled digest the same bytes, polling the
 * optional control for Stop and adding to BytesRead. FileMD5 asks for MD5 alone and logs either
 * the result or the failure.
 */
#include "core/files/file_digests.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

#include "core/text/hex_text.h"
#include "io/file_stream.h"
#include "log/format.h"
#include "log/log.h"

namespace larkvault {

namespace {

constexpr std::size_t kReadChunk = std::size_t{1} << 20;

// Lets unique_ptr free the context with EVP_MD_CTX_free on every exit, including a throw from
// TDigest's constructor.
struct TDigestFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

class TDigest {
public:
    TDigest(const EVP_MD* kind, const char* name) : m_context(EVP_MD_CTX_new()), m_name(name) {
        // A null context or a failed init raises; m_name is already set here, so the message can
        // use it.
        if (!m_context || EVP_DigestInit_ex(m_context.get(), kind, nullptr) != 1) {
            throw std::runtime_error(m_name + " is not available");
        }
    }

    void Update(const std::uint8_t* bytes, std::size_t count) {
        if (EVP_DigestUpdate(m_context.get(), bytes, count) != 1) {
            throw std::runtime_error(m_name + " update failed");
        }
    }

    std::string HexResult() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (EVP_DigestFinal_ex(m_context.get(), digest, &length) != 1) {
            throw std::runtime_error(m_name + " final failed");
        }
        // Only the length bytes that OpenSSL filled are converted; for MD5 that is 16 bytes, or 32
        // hex digits.
        return ToHex(std::span<const std::uint8_t>(digest, length));
    }

private:
    std::unique_ptr<EVP_MD_CTX, TDigestFree> m_context;
    std::string m_name;
};

std::string LowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

std::optional<TFileDigests> DigestFile(FileStream& file, bool withSha256, TDigestControl* control) {
    TDigest md5(EVP_md5(), "MD5");
    std::optional<TDigest> sha256;
    if (withSha256) {
        sha256.emplace(EVP_sha256(), "SHA-256");
    }
    std::vector<std::uint8_t> buffer(kReadChunk);
    for (;;) {
        // Looked at before each read, so a reading stops at most one chunk after Stop is set.
        if (control != nullptr && control->Stop.load(std::memory_order_relaxed)) {
            return std::nullopt;
        }
        const std::size_t got = file.read(buffer.data(), buffer.size());
        // A read of zero bytes is taken as the end of the file.
        if (got == 0) {
            break;
        }
        md5.Update(buffer.data(), got);
        if (sha256) {
            sha256->Update(buffer.data(), got);
        }
        if (control != nullptr) {
            control->BytesRead.fetch_add(got, std::memory_order_relaxed);
        }
    }
    file.CheckUnchanged();
    TFileDigests digests;
    digests.MD5 = md5.HexResult();
    if (sha256) {
        // ToHex gives upper case; only SHA-256 is lowered.
        digests.SHA256 = LowerCase(sha256->HexResult());
    }
    return digests;
}

std::string FileMD5(const std::string& FileName) {
    // Opened outside the try, so an open failure reaches the caller instead of becoming an empty
    // result.
    FileStream file(FileName, FileStream::Mode::Read);
    try {
        // Without a control, DigestFile never returns nullopt, so the dereference always has a
        // value.
        std::string md5 = DigestFile(file, false)->MD5;
        Log().DebugFmt("GetFileMD5: file=%s md5=%s", {FileName, md5});
        return md5;
    } catch (const std::exception& e) {
        Log().LogException(&e, FormatText("GetFileMD5: %s", {FileName}));
        return {};
    }
}

}  // namespace larkvault
