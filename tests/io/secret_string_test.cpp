#include "io/secret_string.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace larkvault {
namespace {

// Every buffer an allocator hands back, as its bytes were at that moment.
struct TReleasedBuffers {
    std::vector<std::string> Bytes;
    std::size_t Outstanding = 0;
};

// Gives memory as the standard allocator does, and copies each buffer into the
// log just before it goes back, so that a test sees what a later allocation would.
class TWatchingAllocator {
public:
    using value_type = char;

    explicit TWatchingAllocator(TReleasedBuffers* log = nullptr) : m_log(log) {}

    char* allocate(std::size_t size) {
        ++m_log->Outstanding;
        return std::allocator<char>().allocate(size);
    }
    void deallocate(char* data, std::size_t size) {
        m_log->Bytes.emplace_back(data, size);
        --m_log->Outstanding;
        std::allocator<char>().deallocate(data, size);
    }
    bool operator==(const TWatchingAllocator&) const = default;

private:
    TReleasedBuffers* m_log;
};

using TWatchedSecret = TBasicSecretString<TWatchingAllocator>;

constexpr std::string_view kPassword = "correct horse battery staple";

bool AllZero(std::string_view bytes) {
    return std::ranges::all_of(bytes, [](char c) { return c == '\0'; });
}

struct TWipeCase {
    const char* Name;
    // What happens to a secret holding kPassword; the secret leaves scope afterwards.
    std::function<void(TWatchedSecret&, TReleasedBuffers&)> Act;
};

const TWipeCase kWipeCases[] = {
    {"destroyed", [](TWatchedSecret&, TReleasedBuffers&) {}},
    {"moved into a new secret, both destroyed",
     [](TWatchedSecret& secret, TReleasedBuffers&) {
         const char* const storage = secret.data();
         TWatchedSecret taken(std::move(secret));
         // The buffer changed hands: no copy of the text stays in the moved-from one.
         EXPECT_EQ(taken.data(), storage);
         EXPECT_TRUE(secret.empty());
         EXPECT_EQ(secret.View(), "");
     }},
    {"another secret moved over it",
     [](TWatchedSecret& secret, TReleasedBuffers& log) {
         TWatchedSecret other("x", TWatchingAllocator(&log));
         secret = std::move(other);
         ASSERT_EQ(log.Bytes.size(), 1u);  // its own text went back at once, wiped
         EXPECT_EQ(secret, "x");
         EXPECT_TRUE(other.empty());
     }},
    {"moved over another secret",
     [](TWatchedSecret& secret, TReleasedBuffers& log) {
         TWatchedSecret other("older secret", TWatchingAllocator(&log));
         other = std::move(secret);
         EXPECT_EQ(other, kPassword);
         EXPECT_TRUE(secret.empty());
     }},
    {"grown past its buffer",
     [](TWatchedSecret& secret, TReleasedBuffers& log) {
         secret.Append(std::string(100, 'y'));
         ASSERT_EQ(log.Bytes.size(), 1u);  // the smaller buffer, given back on the way
         EXPECT_EQ(secret.View(), std::string(kPassword) + std::string(100, 'y'));
     }},
    {"cleared",
     [](TWatchedSecret& secret, TReleasedBuffers&) {
         const char* const storage = secret.data();
         secret.Clear();
         EXPECT_TRUE(secret.empty());
         // The buffer is still its own: the text in it is gone already.
         EXPECT_TRUE(AllZero({storage, kPassword.size() + 1}));
     }},
};

TEST(SecretString, EveryBufferGivenBackIsWipedWhicheverWayTheSecretEnds) {
    for (const TWipeCase& wipeCase : kWipeCases) {
        SCOPED_TRACE(wipeCase.Name);
        TReleasedBuffers log;
        {
            TWatchedSecret secret(kPassword, TWatchingAllocator(&log));
            ASSERT_EQ(secret, kPassword);
            wipeCase.Act(secret, log);
        }
        EXPECT_EQ(log.Outstanding, 0u);
        ASSERT_FALSE(log.Bytes.empty());
        for (const std::string& bytes : log.Bytes) {
            EXPECT_TRUE(AllZero(bytes)) << "a buffer went back holding \"" << bytes << "\"";
        }
    }
}

TEST(SecretString, HoldsTheTextAsACStringWithNoInlineCopy) {
    const TSecretString empty;
    EXPECT_TRUE(empty.empty());
    EXPECT_STREQ(empty.c_str(), "");

    TSecretString secret(std::string_view("ab\0c", 4));
    EXPECT_EQ(secret.size(), 4u);
    EXPECT_EQ(secret.View(), std::string_view("ab\0c", 4));
    EXPECT_EQ(secret.c_str()[4], '\0');
    secret.Append('d');
    EXPECT_EQ(secret.View(), std::string_view("ab\0cd", 5));
    // A short text lives outside the object too, so that moving the object copies none of it.
    const auto* const object = reinterpret_cast<const char*>(&secret);
    EXPECT_TRUE(secret.data() < object || secret.data() >= object + sizeof secret);
}

}  // namespace
}  // namespace larkvault
