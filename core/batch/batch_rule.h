#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/batch/batch_observer.h"
#include "core/batch/batch_options.h"
#include "core/rules/rule_type_lists.h"

namespace larkvault {

class TDMCommon;

enum class TBatchDirection { Encrypt, Decrypt };
enum class TBatchVariant { All, EncList, IgnList };

// A rule's values as read from the rule file, with the batch options applied.
struct TRuleValues {
    std::int32_t EncryptMethod = EncryptMethodWhole;
    bool IgnoreFileSW = false;
    bool EncryptFileSW = false;
    std::string IgnoreFileType;
    std::string EncryptFileType;
};

// Reads the rule once and checks that it can be run, raising the rule check's
// message when it cannot; an empty RuleSection is the rule-less run (every file,
// whole). Options.EncryptMethod replaces the rule's method.
TRuleValues ReadRuleValues(const TDMCommon& Module, const std::string& RuleSection,
                           const TBatchOptions& Options);

// "EncryptFiles: rule=%s method=%d ..." (Operation is EncryptFiles or DecryptFiles).
void LogBatchStart(const char* Operation, const std::string& RuleSection,
                   const TRuleValues& Values, std::size_t Rows, const std::string& DestPath);

// What a variant works from: its kind, the method and its type lists, built once.
struct TBatchRule {
    TBatchVariant Variant = TBatchVariant::All;
    std::int32_t EncryptMethod = EncryptMethodWhole;
    std::vector<TFileTypeEntry> TypeList;
    std::vector<std::string> IgnoreList;
};

TBatchRule MakeAllRule(std::int32_t EncryptMethod);
// Raises when EncryptFileType holds an empty entry (the rule check refuses such rules).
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

TRowDecision DecideRow(TBatchDirection Direction, const TBatchRule& Rule,
                       const std::string& FileName);

// Whether Ext is the type of an entry of TypeList, without regard to case.
bool IsOnTypeList(const std::vector<TFileTypeEntry>& TypeList, const std::string& Ext);

}  // namespace larkvault
