// --json: one object per file, then the counts in FileStat order; nothing else
// on standard output, and valid JSON whatever bytes the file names hold.
#include "cli_fixture.h"
#include "flat_json.h"

namespace larkvault::test {
namespace {

class JsonOutputTest : public CliTest {
protected:
    // Every line of standard output must be one strict JSON object. Anything else throws from
    // ParseFlatJson and fails the test.
    std::vector<JsonObject> ParseAll(const std::string& out) {
        std::vector<JsonObject> objects;
        for (const std::string& line : Lines(out)) {
            objects.push_back(ParseFlatJson(line));  // throws on anything that is not strict JSON
        }
        return objects;
    }
    // Returns "<missing>" for an absent key so the comparison fails readably. std::get throws
    // std::bad_variant_access if the value is an integer.
    static std::string Text(const JsonObject& object, const std::string& key) {
        const auto it = object.find(key);
        return it == object.end() ? "<missing>" : std::get<std::string>(it->second);
    }
};

TEST_F(JsonOutputTest, EncryptRunGivesOneLinePerFileThenTheCounts) {
    WriteFile("src/notes.txt", "some notes\n");
    WriteFile("src/report.doc", "a report of some length");
    WriteFile("src/picture.png", "picture bytes");
    WriteFile("src/sub/deep/.hidden.txt", "hidden but included");
    const std::string oddName = std::string("odd \"quote\" back\\slash \x01 ctl bad\xff\xfe") + ".txt";
    WriteFile("src/" + oddName, "the name is not UTF-8");

    const ProcessResult result = Cli(
        {"encrypt", "--json", "-r", "Text only", "-o", Path("out"), "--password-stdin", Path("src")}, "pw");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::vector<JsonObject> objects = ParseAll(result.out);
    // Five files give five objects, plus the counts line.
    ASSERT_EQ(objects.size(), 6u) << result.out;

    std::map<std::string, JsonObject> bySource;
    // Every object except the last describes one file. Keying them by source makes the check
    // independent of the order the files were handled in.
    for (std::size_t i = 0; i + 1 < objects.size(); ++i) {
        EXPECT_EQ(objects[i].count("error"), 0u) << result.out;
        bySource[Text(objects[i], "source")] = objects[i];
    }
    const JsonObject& doc = bySource.at(Path("src/report.doc"));
    EXPECT_EQ(Text(doc, "status"), "Encrypted");
    // The Text only rule swaps .doc for .dat in the output name.
    EXPECT_EQ(Text(doc, "output"), Path("out/report.dat"));
    EXPECT_EQ(Text(bySource.at(Path("src/notes.txt")), "status"), "Encrypted");
    // The .png is not in the rule's list, so it is copied as it is and reported as Unencrypt.
    EXPECT_EQ(Text(bySource.at(Path("src/picture.png")), "status"), "Unencrypt");
    EXPECT_EQ(Text(bySource.at(Path("src/sub/deep/.hidden.txt")), "output"),
              Path("out/sub/deep/.hidden.txt"));
    // Every name comes back exactly, bytes that are not UTF-8 included: each
    // output is found under the name the JSON gives.
    for (const auto& [source, object] : bySource) {
        // Finding each file under the decoded names proves the names round-trip byte for byte.
        EXPECT_TRUE(std::filesystem::exists(source)) << source;
        EXPECT_TRUE(std::filesystem::exists(Text(object, "output"))) << source;
    }
    ASSERT_EQ(bySource.count(Path("src/" + oddName)), 1u) << result.out;
    EXPECT_EQ(Text(bySource.at(Path("src/" + oddName)), "status"), "Encrypted");

    const JsonObject& counts = objects.back();
    // Four text files are encrypted (notes, report, .hidden and the odd name) and one png is
    // copied. Comparing maps ignores key order, which is why the raw line is checked below.
    EXPECT_EQ(counts, (JsonObject{{"ignored", 0}, {"encrypted", 4}, {"unencrypted", 1}}));
    const std::string lastLine = Lines(result.out).back();
    // Searching for "\"encrypted" with its quote keeps it from matching inside "unencrypted".
    EXPECT_LT(lastLine.find("ignored"), lastLine.find("\"encrypted"));
    EXPECT_LT(lastLine.find("\"encrypted"), lastLine.find("unencrypted"));
}

TEST_F(JsonOutputTest, FailedFileCarriesItsErrorAndTheDecryptCounts) {
    WriteFile("plain.txt", "plain text to encrypt");
    // Encrypts with the same password, so plain.txt must decrypt successfully.
    ASSERT_EQ(Cli({"encrypt", "-o", Path("enc"), "--password-stdin", Path("plain.txt")}, "pw").status, 0);
    // At 20 bytes the file is not a multiple of the 16-byte block, so decrypting it must fail.
    WriteFile("enc/broken.bin", "twenty bytes, not 16");

    const ProcessResult result = Cli({"decrypt", "--json", "-o", Path("dec"), "--password-stdin",
                                      Path("enc/plain.txt"), Path("enc/broken.bin")},
                                     "pw");
    // One failed file is enough to make the whole run end with status 1.
    EXPECT_EQ(result.status, 1);
    const std::vector<JsonObject> objects = ParseAll(result.out);
    ASSERT_EQ(objects.size(), 3u) << result.out;
    EXPECT_EQ(Text(objects[0], "status"), "Decrypted");
    EXPECT_EQ(objects[0].count("error"), 0u);
    EXPECT_EQ(Text(objects[1], "status"), "Undecrypt");
    EXPECT_NE(Text(objects[1], "error"), "") << result.out;
    // The decrypt counts use decrypted and undecrypted in place of the encrypt keys.
    EXPECT_EQ(objects[2], (JsonObject{{"ignored", 0}, {"decrypted", 1}, {"undecrypted", 1}}));
    EXPECT_EQ(ReadFile("dec/plain.txt"), "plain text to encrypt");
    EXPECT_FALSE(Exists("dec/broken.bin")) << "a failed file leaves no output";
}

}  // namespace
}  // namespace larkvault::test
