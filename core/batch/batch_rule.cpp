/*
 * Turns a rule's settings into a TBatchRule, which holds a variant, a method, a type list and an
 * ignore list, and decides per file what a batch does with it. RuleFromValues ranks the encrypt
 * list above the ignore list. DecideRow then maps the direction, the variant and the file's
 * extension to an action, a replacement extension and a status. Every extension comparison ignores
 * case. LogBatchStart and VariantName supply the texts the runs log under.
 */
#include "core/batch/batch_rule.h"

#include <algorithm>
#include <stdexcept>

#include "core/batch/dest_names.h"
#include "core/text/text_encoding.h"
#include "log/log.h"

namespace larkvault {

namespace {

bool IsOnList(const std::vector<std::string>& list, const std::string& ext) {
    return std::any_of(list.begin(), list.end(),
                       [&](const std::string& entry) { return SameTextIgnoringCase(entry, ext); });
}

// Returns the first entry that matches in list order, as a pointer into TypeList that stays valid
// only while that vector is unchanged.
const TFileTypeEntry* FindType(const std::vector<TFileTypeEntry>& TypeList, const std::string& Ext) {
    const auto found = std::find_if(TypeList.begin(), TypeList.end(), [&](const TFileTypeEntry& entry) {
        return SameTextIgnoringCase(entry.FileType, Ext);
    });
    return found == TypeList.end() ? nullptr : &*found;
}

// Only entries that name a replacement count: a file without extension under an
// entry such as .txt was copied by encryption, not renamed, and must be copied back.
bool IsOnReplaceList(const std::vector<TFileTypeEntry>& TypeList, const std::string& Ext) {
    return std::any_of(TypeList.begin(), TypeList.end(), [&](const TFileTypeEntry& entry) {
        return !entry.Replaced.empty() && SameTextIgnoringCase(entry.Replaced, Ext);
    });
}

}  // namespace

void LogBatchStart(const char* Operation, const std::string& RuleSection, const TRuleValues& Values,
                   std::size_t Rows, const std::string& DestPath) {
    // Booleans are logged as True or False.
    Log().InfoFmt(std::string(Operation) + ": rule=%s method=%d encList=%s ignList=%s files=%d dest=%s",
                  {RuleSection, Values.EncryptMethod, Values.EncryptFileSW ? "True" : "False",
                   Values.IgnoreFileSW ? "True" : "False", Rows, DestPath});
}

TBatchRule MakeAllRule(std::int32_t EncryptMethod) {
    return {TBatchVariant::All, EncryptMethod, {}, {}};
}

TBatchRule MakeEncListRule(const std::string& EncryptFileType, std::int32_t EncryptMethod) {
    auto types = SplitEncryptFileType(EncryptFileType);
    // An empty optional means the list held an empty entry; the whole rule is refused rather than
    // skipping that entry.
    if (!types) {
        throw std::invalid_argument("EncryptFileType holds an empty entry: " + EncryptFileType);
    }
    return {TBatchVariant::EncList, EncryptMethod, std::move(*types), {}};
}

TBatchRule MakeIgnListRule(const std::string& IgnoreFileType, std::int32_t EncryptMethod) {
    return {TBatchVariant::IgnList, EncryptMethod, {}, SplitIgnoreFileType(IgnoreFileType)};
}

TBatchRule RuleFromValues(const TRuleValues& Values) {
    if (Values.EncryptFileSW) {
        return MakeEncListRule(Values.EncryptFileType, Values.EncryptMethod);
    }
    if (Values.IgnoreFileSW) {
        return MakeIgnListRule(Values.IgnoreFileType, Values.EncryptMethod);
    }
    return MakeAllRule(Values.EncryptMethod);
}

bool IsOnTypeList(const std::vector<TFileTypeEntry>& TypeList, const std::string& Ext) {
    return FindType(TypeList, Ext) != nullptr;
}

// Returns the action, the replacement extension and the status for a row. Only EncList fills the
// extension, and only an EncList copy while encrypting gets Unencrypt; every other case gets
// Ignored.
TRowDecision DecideRow(TBatchDirection Direction, const TBatchRule& Rule, const std::string& FileName) {
    const TPlanAction transform =
        Direction == TBatchDirection::Encrypt ? TPlanAction::Encrypt : TPlanAction::Decrypt;
    const std::string ext = FileExtOf(FileName);
    switch (Rule.Variant) {
        case TBatchVariant::All:
            return {transform, {}, TRowStatus::Ignored};
        case TBatchVariant::IgnList:
            if (IsOnList(Rule.IgnoreList, ext)) {
                return {TPlanAction::Copy, {}, TRowStatus::Ignored};
            }
            return {transform, {}, TRowStatus::Ignored};
        case TBatchVariant::EncList:
            break;
    }
    if (Direction == TBatchDirection::Encrypt) {
        // A listed extension encrypts with that entry's Replaced as the new extension, which is
        // empty when the entry names none.
        if (const TFileTypeEntry* type = FindType(Rule.TypeList, ext)) {
            return {TPlanAction::Encrypt, type->Replaced, TRowStatus::Ignored};
        }
        return {TPlanAction::Copy, {}, TRowStatus::Unencrypt};
    }
    // The replacement test comes first: an extension that encryption put in place
    // of another is undone by the content's signature.
    if (IsOnReplaceList(Rule.TypeList, ext)) {
        return {TPlanAction::RestoreBySignature, {}, TRowStatus::Ignored};
    }
    // A listed extension with no replacement match is decrypted in place of its name. Anything
    // else is copied.
    if (IsOnTypeList(Rule.TypeList, ext)) {
        return {TPlanAction::Decrypt, {}, TRowStatus::Ignored};
    }
    return {TPlanAction::Copy, {}, TRowStatus::Ignored};
}

// Joins the direction and variant, e.g. Decrypt with IgnList gives DecryptFilesIgnList. A value
// outside the enum gives only the direction part.
std::string VariantName(TBatchDirection Direction, TBatchVariant Variant) {
    std::string name = Direction == TBatchDirection::Encrypt ? "EncryptFiles" : "DecryptFiles";
    switch (Variant) {
        case TBatchVariant::All:
            return name + "All";
        case TBatchVariant::EncList:
            return name + "EncList";
        case TBatchVariant::IgnList:
            return name + "IgnList";
    }
    return name;
}

}  // namespace larkvault
