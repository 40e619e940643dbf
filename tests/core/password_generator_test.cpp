/*
 * Checks the password generator. GetPassword on a configured TDMCommon takes its length from
 * KeyBitIdx and its characters from the enabled classes, while the static MakePassword takes a
 * count and three class flags directly. Each test draws many passwords and compares the characters
 * seen, per position or in total, with the expected pool.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "core/data_module.h"
#include "io/secret_string.h"

namespace larkvault {
namespace {

constexpr const char* kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr const char* kLower = "abcdefghijklmnopqrstuvwxyz";
constexpr const char* kDigits = "0123456789";

// Index 0, 1 and 2 give 16, 24 and 32 characters. An index outside that range, or no class
// enabled, gives an empty password, whose empty pool the empty seen string then matches.
TEST(GetPassword, FollowsTheKeySizeAndTheEnabledClasses) {
    const struct {
        int KeyBitIdx;
        bool Low;
        bool Num;
        bool Upper;
        std::size_t Length;
        std::string Pool;
    } cases[] = {
        {0, true, true, true, 16, std::string(kUpper) + kLower + kDigits},
        {1, true, true, true, 24, std::string(kUpper) + kLower + kDigits},
        {2, true, true, true, 32, std::string(kUpper) + kLower + kDigits},
        {2, false, true, false, 32, kDigits},
        {0, true, false, false, 16, kLower},
        {1, false, false, true, 24, kUpper},
        {0, true, true, false, 16, std::string(kLower) + kDigits},
        {0, false, false, false, 0, ""},
        {1, false, false, false, 0, ""},
        {2, false, false, false, 0, ""},
        {5, true, true, true, 0, ""},
        {-1, true, true, true, 0, ""},
    };
    // Each case gets a fresh TDMCommon, so the flags of one case cannot carry into the next.
    for (const auto& c : cases) {
        TDMCommon dm;
        dm.KeyBitIdx = c.KeyBitIdx;
        dm.PswLow = c.Low;
        dm.PswNum = c.Num;
        dm.PswUpper = c.Upper;
        // Over many passwords every pool character shows up, and nothing else does.
        std::string seen;
        for (int i = 0; i < 50; ++i) {
            const TSecretString password = dm.GetPassword();
            ASSERT_EQ(password.size(), c.Length) << "keyBit " << c.KeyBitIdx << " pool " << c.Pool;
            seen += password.View();
        }
        // Sorting and dropping repeats turns the drawn characters into a set. The pool is sorted
        // too because it is listed upper, lower, digits, which is not ASCII order.
        std::sort(seen.begin(), seen.end());
        seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
        std::string pool = c.Pool;
        std::sort(pool.begin(), pool.end());
        EXPECT_EQ(seen, pool) << "keyBit " << c.KeyBitIdx;
    }
}

TEST(MakePassword, GivesNothingForACountBelowOne) {
    EXPECT_EQ(TDMCommon::MakePassword(0, true, true, true), "");
    EXPECT_EQ(TDMCommon::MakePassword(-3, true, true, true), "");
    EXPECT_EQ(TDMCommon::MakePassword(1, true, true, true).size(), 1U);
}

TEST(MakePassword, AnyDigitCanAppearAtEveryPosition) {
    // One string per position collects the character drawn there in each of the 300 passwords.
    // With only the last flag set, the expected pool is the ten digits.
    std::array<std::string, 32> seenAt;
    for (int i = 0; i < 300; ++i) {
        const TSecretString password = TDMCommon::MakePassword(32, false, false, true);
        for (std::size_t position = 0; position < password.size(); ++position) {
            seenAt[position] += password[position];
        }
    }
    for (std::string& seen : seenAt) {
        std::sort(seen.begin(), seen.end());
        seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
        EXPECT_EQ(seen, kDigits);
    }
}

// Pearson's chi-square over the 62-character pool. With 61 degrees of freedom
// the statistic averages 61 with a spread of about 11; 150 is passed by chance
// less than once in a billion runs, while taking a random byte modulo 62 (the
// first 8 characters drawn 5/4 as often) scores about 400.
TEST(MakePassword, DrawsEveryCharacterEquallyOften) {
    constexpr int kPerCharacter = 1000;
    const std::string pool = std::string(kUpper) + kLower + kDigits;
    const TSecretString draws =
        TDMCommon::MakePassword(static_cast<std::int32_t>(pool.size() * kPerCharacter), true, true, true);
    std::map<char, int> counts;
    for (const char c : draws.View()) {
        ++counts[c];
    }
    // A character never drawn would leave out its key and its term in the sum below, so the count
    // of distinct characters is checked first.
    ASSERT_EQ(counts.size(), pool.size());
    double chiSquare = 0;
    for (const auto& [character, count] : counts) {
        // A character drawn 1030 times adds 30 squared over 1000, which is 0.9.
        const double difference = count - kPerCharacter;
        chiSquare += difference * difference / kPerCharacter;
    }
    EXPECT_LT(chiSquare, 150.0);
}

}  // namespace
}  // namespace larkvault
