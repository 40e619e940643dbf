#pragma once

#include <QThread>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/batch/batch_settings.h"
#include "large_file.h"
#include "scratch_folder.h"
#include "ui/run/batch_worker.h"

namespace larkvault::test {

// Cipher settings as the settings file's defaults give them, and a rule value.
inline TBatchSettings MakeSettings(std::int32_t encryptMethod = kEncryptMethodWhole,
                                   const std::string& encryptFileType = {}) {
    TBatchSettings settings;
    settings.KeySize = TKeySize::AES128;
    settings.Mode = TChainingMode::CBC;
    settings.KeyEncoding = TKeyEncoding::UTF8;
    settings.Padding = TPaddingMode::PKCS7Padding;
    settings.EncSuffix = "_encpt";
    settings.DecSuffix = "_decpt";
    settings.Rule.EncryptMethod = encryptMethod;
    settings.Rule.EncryptFileSW = !encryptFileType.empty();
    settings.Rule.EncryptFileType = encryptFileType;
    return settings;
}

// Rows for the files named, all added on their own.
inline std::vector<TFileRow> MakeRows(const TScratchFolder& sources, const std::vector<std::string>& names) {
    std::vector<TFileRow> rows;
    for (const std::string& name : names) {
        rows.push_back({sources.File(name), {}});
    }
    return rows;
}

inline TBatchRequest MakeRequest(std::vector<TFileRow> rows, const TScratchFolder& dest,
                                 TBatchSettings settings = MakeSettings()) {
    TBatchRequest request;
    request.Direction = TBatchDirection::Encrypt;
    request.Settings = std::move(settings);
    request.Rows = std::move(rows);
    request.DestPath = dest.Path().string() + "/";
    request.Key = TSecretString("correct horse");
    return request;
}

// Spins on the worker's counters (no events) until the cipher has reported a first
// stretch of a file of fileSize bytes (its count may include the padding): the batch
// is then inside that file. False when the batch did not get there within seconds.
inline bool WaitUntilInsideFile(const TBatchWorker& worker, std::int64_t fileSize) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        const TBatchWorker::Progress now = worker.CurrentProgress();
        if (now.fileSize >= fileSize && now.filePosition > 0) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        QThread::yieldCurrentThread();
    }
}

}  // namespace larkvault::test
