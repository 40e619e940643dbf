// The checksum of the checksum dialog and of the command line's md5.
#include <openssl/evp.h>

#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

#include "core/data_module.h"
#include "core/text/hex_text.h"
#include "log/format.h"
#include "log/log.h"

namespace larkvault {

namespace {

constexpr std::size_t kReadChunk = std::size_t{1} << 20;

struct TDigestFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

std::string DigestOf(FileStream& file) {
    const std::unique_ptr<EVP_MD_CTX, TDigestFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) {
        throw std::runtime_error("MD5 is not available");
    }
    std::vector<std::uint8_t> buffer(kReadChunk);
    for (;;) {
        const std::size_t got = file.read(buffer.data(), buffer.size());
        if (got == 0) {
            break;
        }
        if (EVP_DigestUpdate(context.get(), buffer.data(), got) != 1) {
            throw std::runtime_error("MD5 update failed");
        }
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) {
        throw std::runtime_error("MD5 final failed");
    }
    return ToHex(std::span<const std::uint8_t>(digest, length));
}

}  // namespace

std::string TDMCommon::GetFileMD5(const std::string& FileName) const {
    FileStream file(FileName, FileStream::Mode::Read);
    try {
        std::string md5 = DigestOf(file);
        // A checksum of a file that changed meanwhile is the checksum of no file.
        file.CheckUnchanged();
        Log().DebugFmt("GetFileMD5: file=%s md5=%s", {FileName, md5});
        return md5;
    } catch (const std::exception& e) {
        Log().LogException(&e, FormatText("GetFileMD5: %s", {FileName}));
        return {};
    }
}

}  // namespace larkvault
