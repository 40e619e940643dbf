/*
 * Writes a sealed file: the header, whose MAC covers the bytes before it, then the record of the
 * file's facts, then the payload in chunks of at most 65536 bytes, each followed by its tag. The
 * header MAC is given to the record's sealing and to each chunk's, binding them to this header.
 * Chunks are read a batch at a time on the calling thread, sealed by the workers and written back
 * in order.
 */
#include "seal/seal_writer.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "seal/chunk_io.h"
#include "seal/chunk_workers.h"
#include "seal/seal_crypto.h"

namespace larkvault {

namespace {

// Seal calls this before it touches either stream, so facts that fail here leave the output
// untouched.
void CheckFacts(const TSealedFacts& facts) {
    if (facts.name.size() < kMinRecordName || facts.name.size() > kMaxRecordName) {
        throw std::invalid_argument("a sealed file's name must have 1 to 1024 bytes: \"" + facts.name + "\"");
    }
    if (facts.nanoseconds > kMaxNanoseconds) {
        throw std::invalid_argument("the modification time of " + facts.name +
                                    " has more than a second of nanoseconds");
    }
}

// The record: the facts sealed under the record key, bound to the header by its MAC.
TWipedBytes SealRecord(const TSealedFacts& facts, std::uint64_t length, const TWipedBytes& recordKey,
                       const THeaderMac& mac) {
    const std::size_t nameBytes = facts.name.size();
    // Two bytes of name length, the name, eight bytes of seconds, four of nanoseconds, eight of
    // plaintext length, then the tag. A 5-byte name gives 22 + 5 + 16 = 43 bytes, the same
    // recordBytes that Seal writes in the header.
    TWipedBytes record(kRecordFixedBytes + nameBytes + kGcmTagBytes);
    std::span<std::uint8_t> out = record.Span();
    PutBigEndian(nameBytes, out.subspan(0, 2));
    std::copy(facts.name.begin(), facts.name.end(), out.begin() + 2);
    PutBigEndian(static_cast<std::uint64_t>(facts.seconds), out.subspan(2 + nameBytes, 8));
    PutBigEndian(facts.nanoseconds, out.subspan(10 + nameBytes, 4));
    PutBigEndian(length, out.subspan(14 + nameBytes, 8));
    TSealGcm(recordKey.Span(), true)
        .Seal(TGcmNonce{}, mac, out.first(kRecordFixedBytes + nameBytes), out.last<kGcmTagBytes>());
    return record;
}

}  // namespace

// The batch salt is drawn once, here, so every file this writer seals shares it, and with it one
// master key from the cache.
TSealWriter::TSealWriter(TSealKeyCache& keys, const TSealParameters& parameters, TSealSaltSource& salts)
    : m_keys(keys), m_parameters(parameters), m_salts(salts) {
    m_salts.Fill(m_batchSalt);
}

void TSealWriter::Seal(ByteStream& plaintext, ByteStream& output, const TSealedFacts& facts,
                       unsigned threads) {
    CheckFacts(facts);
    const std::uint64_t start = plaintext.position();
    const std::uint64_t size = plaintext.size();
    // A position past the end counts as an empty plaintext.
    const std::uint64_t length = size > start ? size - start : 0;
    const std::shared_ptr<const TWipedBytes> masterKey = m_keys.MasterKey(m_batchSalt, m_parameters);

    TSealedHeader header;
    header.parameters = m_parameters;
    header.batchSalt = m_batchSalt;
    m_salts.Fill(header.fileSalt);
    header.recordBytes = static_cast<std::uint32_t>(kRecordFixedBytes + facts.name.size() + kGcmTagBytes);
    header.keyCheck = SealKeyCheck(*masterKey);
    const TSealFileKeys fileKeys = DeriveFileKeys(*masterKey, header.fileSalt);
    const TSealedHeaderBytes unsignedHeader = EncodeSealedHeader(header);
    // The MAC covers only the bytes before its own field, so an encoding made before the MAC is
    // known serves here. The header is then encoded again with the MAC set.
    header.mac = SealHeaderMac(fileKeys.header, std::span(unsignedHeader).first(kMacCoveredBytes));
    WriteAll(output, EncodeSealedHeader(header), facts.name);
    WriteAll(output, SealRecord(facts, length, fileKeys.record, header.mac).Span(), facts.name);

    const std::uint64_t chunks = SealChunkCount(length);
    TChunkWorkers workers(ChunkThreads(threads, chunks));
    // Each worker gets its own cipher, so no cipher state is shared across threads.
    std::vector<std::unique_ptr<TSealGcm>> ciphers;
    for (unsigned worker = 0; worker < workers.Threads(); ++worker) {
        ciphers.push_back(std::make_unique<TSealGcm>(fileKeys.payload.Span(), true));
    }
    // For 150000 bytes there are 3 chunks, slots of 65536 + 16 bytes and at most three slots in
    // use. An empty plaintext gets one slot of just the 16 tag bytes.
    const std::size_t batchChunks = std::min<std::uint64_t>(workers.Threads() * kChunksPerThread, chunks);
    const std::size_t slotBytes = std::min<std::uint64_t>(length, kSealChunkBytes) + kGcmTagBytes;
    std::vector<TWipedBytes> slots;
    std::vector<std::size_t> slotLengths(batchChunks);
    for (std::size_t slot = 0; slot < batchChunks; ++slot) {
        slots.emplace_back(slotBytes);
    }
    const auto changed = [&] { return EStreamError(facts.name + " changed while it was being sealed"); };
    for (std::uint64_t first = 0; first < chunks; first += batchChunks) {
        const std::size_t inBatch = std::min<std::uint64_t>(batchChunks, chunks - first);
        for (std::size_t slot = 0; slot < inBatch; ++slot) {
            const std::uint64_t chunk = first + slot;
            // Every chunk but the last is full, so the third chunk of 150000 bytes wants 150000 -
            // 131072 = 18928. A short read means the source shrank after its size was taken.
            const std::size_t want =
                std::min<std::uint64_t>(length - chunk * kSealChunkBytes, kSealChunkBytes);
            if (ReadUpTo(plaintext, slots[slot].Span().first(want)) != want) {
                throw changed();
            }
            slotLengths[slot] = want;
        }
        workers.Run(inBatch, [&](unsigned worker, std::size_t slot) {
            const std::uint64_t chunk = first + slot;
            std::span<std::uint8_t> bytes = slots[slot].Span().first(slotLengths[slot] + kGcmTagBytes);
            ciphers[worker]->Seal(ChunkNonce(chunk, chunk + 1 == chunks), header.mac,
                                  bytes.first(slotLengths[slot]), bytes.last<kGcmTagBytes>());
        });
        // Chunks are written in slot order once the whole batch is sealed, so they stay in
        // sequence whatever order the workers finish in.
        for (std::size_t slot = 0; slot < inBatch; ++slot) {
            WriteAll(output, slots[slot].Span().first(slotLengths[slot] + kGcmTagBytes), facts.name);
        }
    }
    // Once exactly length bytes have been read, any further byte means the source grew.
    std::uint8_t beyondEnd = 0;
    if (plaintext.read(&beyondEnd, 1) != 0) {
        throw changed();
    }
}

}  // namespace larkvault
