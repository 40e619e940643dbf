/*
 * Builds and reads the names of outputs under way. TemporaryName hides the output behind a leading
 * dot, keeps at most 200 bytes of its name, and adds this process's tag, its pid and 64 random
 * bits before the suffix. The tag is computed once per process from the boot id and the PID
 * namespace's inode, hashed to 48 bits. ParseTemporaryName reads the parts back from the end of
 * the name, since the name itself may contain dots. It accepts names without a tag as the older
 * form.
 */
#include "core/files/temporary_names.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>

namespace larkvault {

namespace {

constexpr std::string_view kTempSuffix = ".lvtmp";
constexpr std::size_t kTagDigits = 12;
// The size comes to 1 dot + 200 kept + 13 for ".tag" + 1 + pid digits + 17 for ".random" + 6
// suffix, that is 238 bytes plus the pid's digits.
constexpr std::size_t kRandomDigits = 16;

// A long destination name must not make the temporary name exceed the file
// system's name limit of 255 bytes, so only a prefix of it is kept.
constexpr std::size_t kMaxKeptNameBytes = 200;

// Lowercase only, matching the %llx output written below. Empty text passes, so callers check the
// length first.
bool AllHex(std::string_view text) {
    return text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// Each byte is xored into the hash, which is then multiplied, wrapping modulo 2^64.
std::uint64_t Fnv1a(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

std::string MakeOwnTag() {
    std::string identity;
    // When either source cannot be read, its part is left out of identity.
    std::ifstream bootId("/proc/sys/kernel/random/boot_id");
    std::getline(bootId, identity);
    struct stat pidNamespace {};
    if (::stat("/proc/self/ns/pid", &pidNamespace) == 0) {
        identity += '/' + std::to_string(pidNamespace.st_ino);
    }
    char tag[kTagDigits + 1];
    // Only the low 48 bits are kept, printed zero-padded as exactly 12 lowercase hex digits, the
    // form ParseTemporaryName looks for.
    std::snprintf(tag, sizeof tag, "%012llx",
                  static_cast<unsigned long long>(Fnv1a(identity) & 0xFFFFFFFFFFFFULL));
    return tag;
}

}  // namespace

std::string_view OwnTemporaryTag() {
    // Computed on first use only; a function-local static is initialized once even across threads.
    static const std::string kTag = MakeOwnTag();
    return kTag;
}

std::string TemporaryName(std::string_view Name) {
    // One generator per thread, seeded once, so threads need no lock.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    char tail[64];
    std::snprintf(tail, sizeof tail, ".%s.%ld.%016llx", std::string(OwnTemporaryTag()).c_str(),
                  static_cast<long>(::getpid()), static_cast<unsigned long long>(generator()));
    std::string temporary(1, '.');
    temporary.append(Name.substr(0, kMaxKeptNameBytes)).append(tail).append(kTempSuffix);
    return temporary;
}

std::optional<TTemporaryNameParts> ParseTemporaryName(std::string_view Name) {
    // Parsed from the end inward, because NAME itself may contain dots.
    if (!Name.starts_with('.') || !Name.ends_with(kTempSuffix)) {
        return std::nullopt;
    }
    Name.remove_suffix(kTempSuffix.size());
    const std::size_t randomDot = Name.rfind('.');
    if (randomDot == std::string_view::npos || Name.size() - randomDot - 1 != kRandomDigits ||
        !AllHex(Name.substr(randomDot + 1))) {
        return std::nullopt;
    }
    Name = Name.substr(0, randomDot);
    const std::size_t pidDot = Name.rfind('.');
    // pidDot 0 is the leading dot, which would leave no name at all.
    if (pidDot == std::string_view::npos || pidDot == 0) {
        return std::nullopt;
    }
    const std::string_view digits = Name.substr(pidDot + 1);
    // At most 9 digits, so stol cannot overflow.
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    TTemporaryNameParts parts;
    parts.Pid = static_cast<pid_t>(std::stol(std::string(digits)));
    Name = Name.substr(0, pidDot);
    // A name of the older form whose own name ends in 12 hex digits reads as
    // another's tag: it is then judged by its age, which never removes a live file.
    const std::size_t tagDot = Name.rfind('.');
    // Example: ".a.txt.1f2e3d4c5b6a.4711.<16 hex>.lvtmp" gives Tag "1f2e3d4c5b6a" and Pid 4711.
    // Tag views into Name, so it is valid only while the caller's text lives.
    if (tagDot != std::string_view::npos && tagDot != 0 && Name.size() - tagDot - 1 == kTagDigits &&
        AllHex(Name.substr(tagDot + 1))) {
        parts.Tag = Name.substr(tagDot + 1);
    }
    return parts;
}

}  // namespace larkvault
