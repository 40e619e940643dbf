// --json: one object per file, then the counts in FileStat order; nothing else
// on standard output, and valid JSON whatever bytes the file names hold.
#include "cli_fixture.h"
#include "flat_json.h"

namespace larkvault::test {
namespace {

class JsonOutputTest : public CliTest {
protected:
    std::vector<JsonObject> parseAll(const std::string& out) {
        std::vector<JsonObject> objects;
        for (const std::string& line : Lines(out)) {
            objects.push_back(ParseFlatJson(line));  // throws on anything that is not strict JSON
        }
        return objects;
    }
    static std::string text(const JsonObject& object, const std::string& key) {
        const auto it = object.find(key);
        return it == object.end() ? "<missing>" : std::get<std::string>(it->second);
    }
};

TEST_F(JsonOutputTest, EncryptRunGivesOneLinePerFileThenTheCounts) {
    writeFile("src/notes.txt", "some notes\n");
    writeFile("src/report.doc", "a report of some length");
    writeFile("src/picture.png", "picture bytes");
    writeFile("src/sub/deep/.hidden.txt", "hidden but included");
    const std::string oddName = std::string("odd \"quote\" back\\slash \x01 ctl bad\xff\xfe") + ".txt";
    writeFile("src/" + oddName, "the name is not UTF-8");

    const ProcessResult result = cli(
        {"encrypt", "--json", "-r", "Text only", "-o", path("out"), "--password-stdin", path("src")}, "pw");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::vector<JsonObject> objects = parseAll(result.out);
    ASSERT_EQ(objects.size(), 6u) << result.out;

    std::map<std::string, JsonObject> bySource;
    for (std::size_t i = 0; i + 1 < objects.size(); ++i) {
        EXPECT_EQ(objects[i].count("error"), 0u) << result.out;
        bySource[text(objects[i], "source")] = objects[i];
    }
    const JsonObject& doc = bySource.at(path("src/report.doc"));
    EXPECT_EQ(text(doc, "status"), "Encrypted");
    EXPECT_EQ(text(doc, "output"), path("out/report.dat"));
    EXPECT_EQ(text(bySource.at(path("src/notes.txt")), "status"), "Encrypted");
    EXPECT_EQ(text(bySource.at(path("src/picture.png")), "status"), "Unencrypt");
    EXPECT_EQ(text(bySource.at(path("src/sub/deep/.hidden.txt")), "output"),
              path("out/sub/deep/.hidden.txt"));
    // Every name comes back exactly, bytes that are not UTF-8 included: each
    // output is found under the name the JSON gives.
    for (const auto& [source, object] : bySource) {
        EXPECT_TRUE(std::filesystem::exists(source)) << source;
        EXPECT_TRUE(std::filesystem::exists(text(object, "output"))) << source;
    }
    ASSERT_EQ(bySource.count(path("src/" + oddName)), 1u) << result.out;
    EXPECT_EQ(text(bySource.at(path("src/" + oddName)), "status"), "Encrypted");

    const JsonObject& counts = objects.back();
    EXPECT_EQ(counts, (JsonObject{{"ignored", 0}, {"encrypted", 4}, {"unencrypted", 1}}));
    const std::string lastLine = Lines(result.out).back();
    EXPECT_LT(lastLine.find("ignored"), lastLine.find("\"encrypted"));
    EXPECT_LT(lastLine.find("\"encrypted"), lastLine.find("unencrypted"));
}

TEST_F(JsonOutputTest, FailedFileCarriesItsErrorAndTheDecryptCounts) {
    writeFile("plain.txt", "plain text to encrypt");
    ASSERT_EQ(cli({"encrypt", "-o", path("enc"), "--password-stdin", path("plain.txt")}, "pw").status, 0);
    writeFile("enc/broken.bin", "twenty bytes, not 16");

    const ProcessResult result = cli({"decrypt", "--json", "-o", path("dec"), "--password-stdin",
                                      path("enc/plain.txt"), path("enc/broken.bin")},
                                     "pw");
    EXPECT_EQ(result.status, 1);
    const std::vector<JsonObject> objects = parseAll(result.out);
    ASSERT_EQ(objects.size(), 3u) << result.out;
    EXPECT_EQ(text(objects[0], "status"), "Decrypted");
    EXPECT_EQ(objects[0].count("error"), 0u);
    EXPECT_EQ(text(objects[1], "status"), "Undecrypt");
    EXPECT_NE(text(objects[1], "error"), "") << result.out;
    EXPECT_EQ(objects[2], (JsonObject{{"ignored", 0}, {"decrypted", 1}, {"undecrypted", 1}}));
    EXPECT_EQ(readFile("dec/plain.txt"), "plain text to encrypt");
    EXPECT_FALSE(exists("dec/broken.bin")) << "a failed file leaves no output";
}

}  // namespace
}  // namespace larkvault::test
