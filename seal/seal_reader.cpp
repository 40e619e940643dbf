/*
 * Opens one sealed file from the stream's current position. Before any chunk it checks, in order,
 * the magic, the header's length, format support, the key check, the header MAC, the record and
 * the file's size. Chunks are then read one after another into reused slots, opened in parallel
 * with one cipher per worker, checked, and only then written in order.
 */
#include "seal/seal_reader.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "seal/chunk_io.h"
#include "seal/chunk_workers.h"
#include "seal/seal_crypto.h"
#include "seal/seal_errors.h"

namespace larkvault {

namespace {

// The record's facts, or damaged-facts when its tag, its name's length or its time
// does not hold.
TSealedFacts OpenRecord(TWipedBytes& record, const TWipedBytes& recordKey, const THeaderMac& mac,
                        const std::string& fileName) {
    std::span<std::uint8_t> bytes = record.Span();
    const std::span<std::uint8_t> sealedFacts = bytes.first(bytes.size() - kGcmTagBytes);
    // The header MAC is the associated data, so the record opens only next to the header it was
    // sealed with.
    if (!TSealGcm(recordKey.Span(), false).Open(TGcmNonce{}, mac, sealedFacts, bytes.last<kGcmTagBytes>())) {
        throw ESealError(TSealFailure::DamagedFacts, fileName);
    }
    // The name's length, read from the first two opened bytes, must lie within bounds and equal
    // what the record's size leaves after the fixed fields.
    const std::size_t nameBytes = GetBigEndian(bytes.first(2));
    if (nameBytes < kMinRecordName || nameBytes > kMaxRecordName ||
        nameBytes != sealedFacts.size() - kRecordFixedBytes) {
        throw ESealError(TSealFailure::DamagedFacts, fileName);
    }
    TSealedFacts facts;
    facts.name.assign(bytes.begin() + 2, bytes.begin() + 2 + static_cast<std::ptrdiff_t>(nameBytes));
    // After the name come 8 bytes of seconds, 4 of nanoseconds and 8 of length, all big-endian. A
    // 3-byte name puts the seconds at 5, the nanoseconds at 13 and the length at 17.
    facts.seconds = static_cast<std::int64_t>(GetBigEndian(bytes.subspan(2 + nameBytes, 8)));
    const std::uint64_t nanoseconds = GetBigEndian(bytes.subspan(10 + nameBytes, 4));
    if (nanoseconds > kMaxNanoseconds) {
        throw ESealError(TSealFailure::DamagedFacts, fileName);
    }
    facts.nanoseconds = static_cast<std::uint32_t>(nanoseconds);
    facts.length = GetBigEndian(bytes.subspan(14 + nameBytes, 8));
    return facts;
}

}  // namespace

TSealedFacts OpenSealed(ByteStream& sealed, ByteStream* output, TSealKeyCache& keys, unsigned threads,
                        const std::string& fileName) {
    const auto fail = [&](TSealFailure failure, std::uint64_t at = 0) {
        return ESealError(failure, fileName, at);
    };
    const std::uint64_t start = sealed.position();
    TSealedHeaderBytes headerBytes{};
    const std::size_t headerRead = ReadUpTo(sealed, headerBytes);
    // The magic is checked on whatever was read, so a short file that is not sealed raises
    // ENotSealedError rather than cut-short.
    if (!IsSealedStart(std::span(headerBytes).first(headerRead))) {
        throw ENotSealedError(fileName);
    }
    if (headerRead < kSealedHeaderBytes) {
        throw fail(TSealFailure::CutShort);
    }
    const TSealedHeader header = DecodeSealedHeader(headerBytes);
    if (!IsSupportedHeader(header)) {
        throw fail(TSealFailure::Unsupported);
    }
    const std::shared_ptr<const TWipedBytes> masterKey = keys.MasterKey(header.batchSalt, header.parameters);
    // The key check comes before the header MAC so that a wrong password is reported as such, not
    // as a damaged header.
    if (!SameBytes(SealKeyCheck(*masterKey), header.keyCheck)) {
        throw fail(TSealFailure::WrongPassword);
    }
    const TSealFileKeys fileKeys = DeriveFileKeys(*masterKey, header.fileSalt);
    // Only after this do the header's fields, the record's size among them, count as untouched.
    if (!SameBytes(SealHeaderMac(fileKeys.header, std::span(headerBytes).first(kMacCoveredBytes)),
                   header.mac)) {
        throw fail(TSealFailure::DamagedHeader);
    }

    const std::uint64_t size = sealed.size();
    // Measured from where reading began, so the sealed bytes may sit inside a larger stream; a
    // position past the end counts as nothing left.
    const std::uint64_t available = size > start ? size - start : 0;
    TWipedBytes record(header.recordBytes);
    if (available < kSealedHeaderBytes + header.recordBytes ||
        ReadUpTo(sealed, record.Span()) != record.size()) {
        throw fail(TSealFailure::CutShort);
    }
    TSealedFacts facts = OpenRecord(record, fileKeys.record, header.mac, fileName);

    std::uint64_t expected = 0;
    // A false return from SealedFileSize is reported as cut short, the same as a file smaller than
    // its record says.
    if (!SealedFileSize(facts.length, header.recordBytes, expected) || available < expected) {
        throw fail(TSealFailure::CutShort);
    }
    if (available > expected) {
        throw fail(TSealFailure::TrailingBytes);
    }

    const std::uint64_t chunks = SealChunkCount(facts.length);
    const std::uint64_t firstChunkAt = kSealedHeaderBytes + header.recordBytes;
    TChunkWorkers workers(ChunkThreads(threads, chunks));
    std::vector<std::unique_ptr<TSealGcm>> ciphers;
    for (unsigned worker = 0; worker < workers.Threads(); ++worker) {
        ciphers.push_back(std::make_unique<TSealGcm>(fileKeys.payload.Span(), false));
    }
    // At most kChunksPerThread chunks per thread are held in memory, and never more slots than
    // there are chunks.
    const std::size_t batchChunks = std::min<std::uint64_t>(workers.Threads() * kChunksPerThread, chunks);
    const std::size_t slotBytes = std::min<std::uint64_t>(facts.length, kSealChunkBytes) + kGcmTagBytes;
    std::vector<TWipedBytes> slots;
    std::vector<std::size_t> slotLengths(batchChunks);
    std::vector<char> slotOpened(batchChunks);
    for (std::size_t slot = 0; slot < batchChunks; ++slot) {
        slots.emplace_back(slotBytes);
    }
    for (std::uint64_t first = 0; first < chunks; first += batchChunks) {
        const std::size_t inBatch = std::min<std::uint64_t>(batchChunks, chunks - first);
        for (std::size_t slot = 0; slot < inBatch; ++slot) {
            const std::uint64_t chunk = first + slot;
            // Every chunk but the last is full; the last one holds what remains of the length.
            const std::size_t want =
                std::min<std::uint64_t>(facts.length - chunk * kSealChunkBytes, kSealChunkBytes) +
                kGcmTagBytes;
            // A file that shrinks while it is read ends early.
            if (ReadUpTo(sealed, slots[slot].Span().first(want)) != want) {
                throw fail(TSealFailure::CutShort);
            }
            slotLengths[slot] = want - kGcmTagBytes;
        }
        // Each worker uses only ciphers[worker], so no cipher context is shared between threads,
        // and each slot's flag is written by one call.
        workers.Run(inBatch, [&](unsigned worker, std::size_t slot) {
            const std::uint64_t chunk = first + slot;
            std::span<std::uint8_t> bytes = slots[slot].Span().first(slotLengths[slot] + kGcmTagBytes);
            slotOpened[slot] =
                ciphers[worker]->Open(ChunkNonce(chunk, chunk + 1 == chunks), header.mac,
                                      bytes.first(slotLengths[slot]), bytes.last<kGcmTagBytes>());
        });
        // The first failed slot is the lowest failing chunk, because every earlier batch passed.
        const auto failed =
            std::find(slotOpened.begin(), slotOpened.begin() + static_cast<std::ptrdiff_t>(inBatch), 0);
        if (failed != slotOpened.begin() + static_cast<std::ptrdiff_t>(inBatch)) {
            const std::uint64_t chunk = first + static_cast<std::uint64_t>(failed - slotOpened.begin());
            // The offset is the chunk's start in the sealed bytes, counted from the start of the
            // header.
            throw fail(TSealFailure::DamagedChunk, firstChunkAt + chunk * kSealedChunkBytes);
        }
        // Nothing of a batch is written before all of its chunks pass, but batches already written
        // stay written when a later batch fails.
        if (output != nullptr) {
            for (std::size_t slot = 0; slot < inBatch; ++slot) {
                WriteAll(*output, slots[slot].Span().first(slotLengths[slot]), fileName);
            }
        }
    }
    // A file that grows while it is read has bytes past the end its record gives.
    std::uint8_t beyondEnd = 0;
    if (sealed.read(&beyondEnd, 1) != 0) {
        throw fail(TSealFailure::TrailingBytes);
    }
    return facts;
}

}  // namespace larkvault
