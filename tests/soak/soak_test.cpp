// Random rounds of encrypting a random tree with larkvault-cli and decrypting it
// again, under random rules, settings and jobs; every round checks the outcome of
// every file against what the format and the rule allow, that the sources are
// untouched, that nothing is written outside the output folders, and that the
// counts add up. LARKVAULT_SOAK_ROUNDS and LARKVAULT_SOAK_SEED set the rounds and
// the first round's seed (round i draws from seed + i); a failing round names the
// seed that replays it alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "soak_round_run.h"

namespace larkvault::soak {
namespace {

// Seeds of rounds that once found a fault, run before the random ones. A seed
// replays its round only while the draws stay as they are: a change to them
// needs the seeds found again.
const std::vector<std::uint64_t> kRegressionSeeds{
    555567,  // a zip restored by its signature to the extension it had took a numbered name
};

constexpr std::uint64_t kDefaultRounds = 8;

std::uint64_t FromEnvironment(const char* name, std::uint64_t otherwise) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::stoull(text) : otherwise;
}

void RunRound(std::uint64_t seed, TSoakTotals& totals) {
    SCOPED_TRACE("round seed " + std::to_string(seed) + "; replay it alone with LARKVAULT_SOAK_SEED=" +
                 std::to_string(seed) + " LARKVAULT_SOAK_ROUNDS=1");
    TSoakRoundRun(seed, totals).Run();
}

TEST(SoakTest, RandomTreesComeBackThroughEncryptAndDecrypt) {
    const std::uint64_t rounds = FromEnvironment("LARKVAULT_SOAK_ROUNDS", kDefaultRounds);
    const std::uint64_t seed = FromEnvironment("LARKVAULT_SOAK_SEED", std::random_device{}());
    std::cout << "soak: seed " << seed << ", rounds " << rounds << " (LARKVAULT_SOAK_SEED=" << seed
              << " LARKVAULT_SOAK_ROUNDS=" << rounds << " replays them)" << std::endl;
    TSoakTotals totals;
    for (const std::uint64_t fixed : kRegressionSeeds) {
        RunRound(fixed, totals);
    }
    for (std::uint64_t round = 0; round < rounds && !::testing::Test::HasFailure(); ++round) {
        RunRound(seed + round, totals);
        if ((round + 1) % 100 == 0) {
            std::cout << "soak: " << round + 1 << " of " << rounds << " rounds, " << totals.Files
                      << " files, " << totals.Bytes << " bytes" << std::endl;
        }
    }
    std::cout << "soak: " << totals.Rounds << " rounds, " << totals.Files << " files, " << totals.Bytes
              << " bytes" << std::endl;
    for (const auto& [outcome, count] : totals.Outcomes) {
        std::cout << "soak:   " << outcome << ": " << count << std::endl;
    }
}

}  // namespace
}  // namespace larkvault::soak
