#pragma once

// One round of the soak test: its tree, its choices, its runs and their checks.

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "scratch_folder.h"
#include "soak_cli_runs.h"
#include "soak_model.h"
#include "soak_round.h"
#include "soak_tree.h"

namespace larkvault::soak {

// What a dry run plans for a file.
struct TPlanned {
    std::string Output;
    std::string Action;
};

// What one file of the encryption became.
struct TEncrypted {
    std::size_t Original = 0;
    std::string Path;
    bool Copied = false;
    std::string NewExt;
};

struct TSoakTotals {
    std::uint64_t Rounds = 0;
    std::uint64_t Files = 0;
    std::uint64_t Bytes = 0;
    // How often each outcome came: "encrypt Encrypted", "decrypt Ignored", ...
    std::map<std::string, std::uint64_t> Outcomes;
};

class TSoakRoundRun {
public:
    TSoakRoundRun(std::uint64_t seed, TSoakTotals& totals)
        : m_seed(seed),
          m_random(seed),
          // Draws of their own, so that the round's other draws stay as they were.
          m_previewRandom(seed ^ 0xd1ce5eedd1ce5eedULL),
          m_totals(totals),
          m_root(std::filesystem::canonical(m_scratch.Path()).string()) {}

    void Run();

private:
    std::string At(const std::string& relative) const { return m_root + "/" + relative; }
    const TSoakFile& Original(std::size_t index) const { return m_files[index]; }
    int Method() const { return m_round.Rule.Method; }
    TSoakPadding Padding() const { return m_round.Cipher.Padding; }

    TRun RunDirection(TSoakDirection direction, const std::string& outputFolder,
                      const std::vector<std::string>& paths, std::set<std::string>& allowed);
    // Runs arguments (a dry run), checks that it changes nothing, and gives its
    // plan by source.
    std::map<std::string, TPlanned> Preview(const std::vector<std::string>& arguments,
                                            const TSoakSnapshot& before) const;
    void CheckPlanKept(const std::map<std::string, TPlanned>& plan, const TRun& run) const;
    void CheckChanges(const TSoakSnapshot& before, const std::string& outputFolder,
                      const std::set<std::string>& outputs) const;
    void Encrypt();
    // Runs the encryption and checks it; the outputs it wrote, in row order.
    std::vector<std::string> EncryptOnce();
    void CheckReport(const std::string& file, const TRun& run, std::size_t rows) const;
    void CheckEncryptedRow(const TRunRow& row, std::map<std::string, std::int64_t>& tally, bool& stopped,
                           bool& failed);
    void Decrypt();
    void CheckDecryptedRow(const TRunRow& row, const TEncrypted& encrypted,
                           std::map<std::string, std::int64_t>& tally) const;
    void CheckSourcesUnchanged() const;
    // Names the source folder, or now and then its entries one by one.
    void DrawEncryptPaths();
    // Whether no other source lands in the output folder of file index with its
    // stem: only then is its output's name free of the numbers that keep outputs apart.
    bool StemUnique(std::size_t index) const {
        const std::string& mirrored = m_mirrored[index];
        return m_stems.at(FolderOf(mirrored) + "/" + StemOf(NameOf(mirrored))) == 1;
    }

    const larkvault::test::TScratchFolder m_scratch;
    const std::uint64_t m_seed;
    TSoakRandom m_random;
    TSoakRandom m_previewRandom;
    TSoakTotals& m_totals;
    const std::string m_root;
    std::vector<TSoakFile> m_files;
    TSoakRound m_round;
    std::string m_source;
    std::string m_encryptFolder;
    std::map<std::string, TEncrypted> m_encrypted;  // by normal path
    std::vector<std::string> m_encryptedPaths;      // in row order
    std::vector<std::string> m_encryptPaths;
    // Where each file lands below the output folder, before any number is added.
    std::vector<std::string> m_mirrored;
    std::map<std::string, int> m_stems;
    int m_runs = 0;
    // The encryption wrote beside the sources, or into the source folder itself.
    bool m_encryptedAmongSources = false;
    // The last encryption was interrupted before its last file.
    bool m_cutShort = false;
};

}  // namespace larkvault::soak
