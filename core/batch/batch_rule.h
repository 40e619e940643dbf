#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/batch/batch_observer.h"
#include "core/batch/batch_options.h"
#include "core/rules/rule_type_lists.h"
#include "core/rules/rule_values.h"

namespace larkvault {

enum class TBatchDirection { Encrypt, Decrypt };
enum class TBatchVariant { All, EncList, IgnList };

// "EncryptFiles: rule=%s method=%d ..." (Operation is EncryptFiles or DecryptFiles).
void LogBatchStart(const char* Operation, const std::string& RuleSection, const TRuleValues& Values,
                   std::size_t Rows, const std::string& DestPath);

// The variant's name that begins its log lines: "EncryptFilesAll", "DecryptFilesEncList", ...
std::string VariantName(TBatchDirection Direction, TBatchVariant Variant);

// What a variant works from: its kind, the method and its type lists, built once.
struct TBatchRule {
    TBatchVariant Variant = TBatchVariant::All;
    std::int32_t EncryptMethod = kEncryptMethodWhole;
    std::vector<TFileTypeEntry> TypeList;
    std::vector<std::string> IgnoreList;
};

TBatchRule MakeAllRule(std::int32_t EncryptMethod);
// Raises when EncryptFileType holds an empty entry (MakeBatchSettings refuses such rules).
TBatchRule MakeEncListRule(const std::string& EncryptFileType, std::int32_t EncryptMethod);
TBatchRule MakeIgnListRule(const std::string& IgnoreFileType, std::int32_t EncryptMethod);
// The variant the rule's switches choose: the encrypt list wins over the ignore list.
TBatchRule RuleFromValues(const TRuleValues& Values);

// What a variant does with one file, decided by its extension.
struct TRowDecision {
    TPlanAction Action = TPlanAction::Copy;
    // The encrypt list's replacement extension for an encrypted output, or empty.
    std::string NewExt;
    // The status of a copied row: Unencrypt (encrypt list) or Ignored.
    TRowStatus CopyStatus = TRowStatus::Ignored;
};

TRowDecision DecideRow(TBatchDirection Direction, const TBatchRule& Rule, const std::string& FileName);

// Whether Ext is the type of an entry of TypeList, without regard to case.
bool IsOnTypeList(const std::vector<TFileTypeEntry>& TypeList, const std::string& Ext);

}  // namespace larkvault
