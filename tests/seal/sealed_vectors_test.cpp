/*
 * Runs the known-answer files of the sealed format through the writer and the reader. Each good
 * vector is a JSON description beside a .lvs file: the writer must give that file byte for byte
 * from the scripted salts, password and parameters, and the reader must give back its facts and
 * plaintext. Each vector under bad must fail with the failure its JSON names, in a message naming
 * the file, and write no output.
 */
#include "sealed_vectors.h"

#include <gtest/gtest.h>

#include "io/memory_stream.h"
#include "seal/seal_errors.h"
#include "seal/seal_key_cache.h"
#include "seal/seal_reader.h"
#include "seal/seal_writer.h"

namespace larkvault {
namespace {

// A vector's name as a test's: letters, digits and underscores only.
std::string VectorCaseName(const testing::TestParamInfo<std::string>& vector) {
    // gtest takes only letters, digits and underscores in parameter names; only '-' is replaced,
    // other characters pass through unchanged.
    std::string name = vector.param;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

TEST(SealedVectorFolder, HoldsGoodAndBadVectors) {
    // An empty or missing folder gives the parameterised suites below no cases at all, so this
    // test is where that shows.
    EXPECT_FALSE(SealedVectorNames(SealedVectorsDir()).empty())
        << "no known-answer files in " << SealedVectorsDir();
    EXPECT_FALSE(SealedVectorNames(SealedVectorsDir() + "/bad").empty())
        << "no failing known-answer files in " << SealedVectorsDir() << "/bad";
}

class SealedGoodVector : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        const std::string base = SealedVectorsDir() + "/" + GetParam();
        m_fields = ReadVectorFields(base + ".json");
        m_sealed = ReadBinaryFile(base + ".lvs");
        // The name is stored as hex so its bytes come back exactly; the parameters come from the
        // fields m, t and p in that order.
        const std::vector<std::uint8_t> name = HexBytes(m_fields.at("name_hex"));
        m_facts.name.assign(name.begin(), name.end());
        m_facts.seconds = std::stoll(m_fields.at("mtime_seconds"));
        m_facts.nanoseconds = static_cast<std::uint32_t>(std::stoul(m_fields.at("mtime_nanoseconds")));
        m_facts.length = std::stoull(m_fields.at("plaintext_length"));
        m_parameters = {static_cast<std::uint32_t>(std::stoul(m_fields.at("m"))),
                        static_cast<std::uint32_t>(std::stoul(m_fields.at("t"))),
                        static_cast<std::uint32_t>(std::stoul(m_fields.at("p")))};
    }

    TVectorFields m_fields;
    std::vector<std::uint8_t> m_sealed;
    TSealedFacts m_facts;
    TSealParameters m_parameters;
};

TEST_P(SealedGoodVector, WriterGivesTheFileByteForByteAtEveryThreadCount) {
    TSealKeyCache keys(m_fields.at("password"));
    for (unsigned threads : {1u, 4u}) {
        // Rebuilt for each thread count, since each Fill uses up a scripted salt: the batch salt
        // first, then the file's.
        TScriptedSalts salts({HexBytes(m_fields.at("batch_salt")), HexBytes(m_fields.at("file_salt"))});
        TSealWriter writer(keys, m_parameters, salts);
        MemoryStream plaintext(VectorPlaintext(m_facts.length));
        MemoryStream output;
        TSealedFacts given = m_facts;
        given.length = 0;  // the writer takes the length from the stream
        writer.Seal(plaintext, output, given, threads);
        EXPECT_EQ(output.Contents(), m_sealed) << "at " << threads << " threads";
    }
}

TEST_P(SealedGoodVector, ReaderGivesBackNameTimeAndPlaintext) {
    TSealKeyCache keys(m_fields.at("password"));
    for (unsigned threads : {1u, 3u}) {
        MemoryStream sealed(m_sealed);
        MemoryStream output;
        // At 1 and 3 threads the reader must give the vector's facts, its length included, and its
        // plaintext.
        EXPECT_EQ(OpenSealed(sealed, &output, keys, threads), m_facts);
        EXPECT_EQ(output.Contents(), VectorPlaintext(m_facts.length));
    }
}

INSTANTIATE_TEST_SUITE_P(Vectors, SealedGoodVector, testing::ValuesIn(SealedVectorNames(SealedVectorsDir())),
                         VectorCaseName);

class SealedBadVector : public testing::TestWithParam<std::string> {};

TEST_P(SealedBadVector, GivesItsFailureAndNoOutput) {
    const std::string base = SealedVectorsDir() + "/bad/" + GetParam();
    const TVectorFields fields = ReadVectorFields(base + ".json");
    TSealKeyCache keys(fields.at("password"));
    MemoryStream sealed(ReadBinaryFile(base + ".lvs"));
    MemoryStream output;
    try {
        // With the file name passed, what() must contain "<name>.lvs: " followed by the error's
        // own text.
        OpenSealed(sealed, &output, keys, 2, GetParam() + ".lvs");
        ADD_FAILURE() << "opened without a failure";
    } catch (const ESealError& error) {
        EXPECT_EQ(error.Name(), fields.at("failure"));
        EXPECT_NE(std::string(error.what()).find(GetParam() + ".lvs: " + error.Text()), std::string::npos)
            << error.what();
    }
    // Nothing reaches the output, whichever step failed.
    EXPECT_EQ(output.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Vectors, SealedBadVector,
                         testing::ValuesIn(SealedVectorNames(SealedVectorsDir() + "/bad")), VectorCaseName);

}  // namespace
}  // namespace larkvault
