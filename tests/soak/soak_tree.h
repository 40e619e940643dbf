#pragma once

// The random tree of source files a soak round works on, and snapshots of a
// folder to tell what a run changed.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace larkvault::soak {

// The draws of one round, all from its seed so that the round can be replayed.
class TSoakRandom {
public:
    explicit TSoakRandom(std::uint64_t seed) : m_engine(seed) {}
    // A number from 0 to count - 1.
    std::size_t Below(std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(m_engine);
    }
    bool Chance(double probability) { return std::bernoulli_distribution(probability)(m_engine); }
    template <typename T>
    const T& Pick(const std::vector<T>& choices) {
        return choices[Below(choices.size())];
    }
    std::string Bytes(std::size_t count);

private:
    std::mt19937_64 m_engine;
};

struct TSoakFile {
    // Below the source folder, '/' between folders; names may hold any byte but '/'.
    std::string Relative;
    std::string Content;
    timespec Modified{};
};

// Draws a tree: nested folders, names with spaces and bytes that are not UTF-8,
// sizes around the cipher block and the stream's chunks, empty files and now and
// then a large one (large: whether one of several MiB may come).
std::vector<TSoakFile> DrawTree(TSoakRandom& random, bool large);
// Writes the files below folder and gives each its modification time.
void WriteTree(const std::filesystem::path& folder, const std::vector<TSoakFile>& files);

// Every entry below a folder: its kind, size, modification time and a digest of
// its content, by path relative to the folder.
using TSoakSnapshot = std::map<std::string, std::string>;
TSoakSnapshot SnapshotOf(const std::filesystem::path& folder, const std::string& leaveOut);

struct TSoakChange {
    std::string Path;
    std::string What;  // "added", "changed" or "removed"
};
std::vector<TSoakChange> ChangesBetween(const TSoakSnapshot& before, const TSoakSnapshot& after);

}  // namespace larkvault::soak
