/*
 * Drives one soak round: it draws a file tree and the round's choices from the seed, writes the
 * sources, rule file and password file into a scratch folder, then runs larkvault-cli to encrypt
 * and, if nothing has failed yet, to decrypt the encryption's outputs. RunDirection is the path
 * both runs share: it writes the settings file, builds the command line, sometimes checks a dry
 * run first, sometimes interrupts the process, and checks that nothing but the run's outputs
 * changed. Encrypt records each output in m_encrypted and m_encryptedPaths, and Decrypt checks
 * every row against those records, so the encryption must come first. Each outcome is counted into
 * the shared totals.
 */
#include "soak_round_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "cli_process.h"
#include "report_csv.h"

namespace larkvault::soak {

namespace fs = std::filesystem;
using larkvault::test::JsonObject;
using larkvault::test::ParseFlatJson;
using larkvault::test::RunCli;

void TSoakRoundRun::Run() {
    // The tree is drawn before the round from the same generator, so a seed fixes both; swapping
    // these two calls would change every round a seed reproduces.
    m_files = DrawTree(m_random, true);
    m_round = DrawRound(m_random);
    m_source = At("src");
    WriteTree(m_source, m_files);
    fs::create_directories(At("data"));
    larkvault::test::WriteFileBytes(At("data/Rule.ini"), m_round.RuleFileText);
    // The password file ends with a newline half the time, so the program must read the same
    // password with or without it.
    larkvault::test::WriteFileBytes(At("password"), m_round.Password + (m_random.Chance(0.5) ? "\n" : ""));
    Encrypt();
    // The decryption relies on what the encryption recorded, which a failure may leave incomplete;
    // the source and rule file checks below still run.
    if (!::testing::Test::HasFailure()) {
        Decrypt();
    }
    CheckSourcesUnchanged();
    EXPECT_EQ(ReadAll(At("data/Rule.ini")), m_round.RuleFileText) << "the rule file changed";
    ++m_totals.Rounds;
    m_totals.Files += m_files.size();
    for (const TSoakFile& file : m_files) {
        m_totals.Bytes += file.Content.size();
    }
}

TRun TSoakRoundRun::RunDirection(TSoakDirection direction, const std::string& outputFolder,
                                 const std::vector<std::string>& paths, std::set<std::string>& allowed) {
    // The settings text depends on the direction and the output folder, so it is rewritten before
    // each run, and before the snapshot, so it does not count as a change of the run.
    larkvault::test::WriteFileBytes(At("data/Larkvault.ini"), SettingsText(m_round, direction, outputFolder));
    const TSoakOutput output =
        direction == TSoakDirection::Encrypt ? m_round.EncryptOutput : m_round.DecryptOutput;
    // A Beside run has no output folder to create; creating it before the snapshot leaves the run
    // only adding files into it.
    if (output != TSoakOutput::Beside && m_round.CreateOutputFirst) {
        fs::create_directories(outputFolder);
    }
    const TSoakSnapshot before = SnapshotOf(m_root, "data");
    std::vector<std::string> arguments{"--data-dir", At("data")};
    for (std::string& option : RunOptions(m_round, direction, outputFolder, At("password"), m_random)) {
        arguments.push_back(std::move(option));
    }
    std::optional<std::map<std::string, TPlanned>> plan;
    // This chance comes from m_previewRandom, so whether a dry run happens never shifts the draws
    // of m_random that shape the rest of the round. The dry run gets the same options and paths,
    // but no --report.
    if (m_previewRandom.Chance(0.25)) {
        std::vector<std::string> preview = arguments;
        preview.emplace_back("--dry-run");
        preview.insert(preview.end(), paths.begin(), paths.end());
        plan = Preview(preview, before);
    }
    // The counter advances on every run, with or without --report: encrypting twice and then
    // decrypting uses report-1.csv, report-2.csv and report-3.csv.
    const std::string report = At("report-" + std::to_string(++m_runs) + ".csv");
    if (m_round.ReportFile) {
        arguments.insert(arguments.end(), {"--report", report});
        // The report lies in the scratch root, outside any output folder, so CheckChanges must
        // accept it by name.
        allowed.insert(report);
    }
    arguments.insert(arguments.end(), paths.begin(), paths.end());
    std::optional<std::chrono::milliseconds> interruptAfter;
    // In 15% of runs the process is interrupted after a delay drawn with Below(60) milliseconds,
    // which can come before the program has set itself up.
    if (m_random.Chance(0.15)) {
        interruptAfter = std::chrono::milliseconds(m_random.Below(60));
    }
    TRun run = RunSoakCli(arguments, RunInput(m_round, m_random), interruptAfter);
    // A run ended by the signal keeps an empty Report, so CheckReport skips it.
    run.Report = m_round.ReportFile && !run.EndedBySignal ? report : std::string();
    // Every output a row names is allowed wherever it lies; this is what lets Beside outputs,
    // written among the sources, pass CheckChanges.
    for (const TRunRow& row : run.Rows) {
        if (!row.Output.empty()) {
            allowed.insert(Normal(row.Output));
        }
    }
    // With the outputs among the sources, an empty folder is passed so that CheckChanges accepts
    // only added files the rows name, not any change in the source folder.
    const bool amongSources =
        output == TSoakOutput::Beside || (direction == TSoakDirection::Encrypt && outputFolder == m_source);
    CheckChanges(before, amongSources ? std::string() : outputFolder, allowed);
    if (plan) {
        CheckPlanKept(*plan, run);
    }
    return run;
}

std::map<std::string, TPlanned> TSoakRoundRun::Preview(const std::vector<std::string>& arguments,
                                                       const TSoakSnapshot& before) const {
    // The dry run gets no standard input; it must still exit with 0 and leave the scratch root as
    // it was.
    const larkvault::test::ProcessResult result = RunCli(arguments, {});
    EXPECT_EQ(result.status, 0) << Shown(result.err);
    for (const TSoakChange& change : ChangesBetween(before, SnapshotOf(m_root, "data"))) {
        ADD_FAILURE() << "a dry run " << change.What << ' ' << Shown(change.Path);
    }
    std::map<std::string, TPlanned> plan;
    std::size_t start = 0;
    // Each line of standard output is one flat JSON object; a last line without a newline is read
    // to the end, since find gives npos and substr then takes the rest. A later line for the same
    // source replaces an earlier one.
    while (start < result.out.size()) {
        const std::size_t end = result.out.find('\n', start);
        const JsonObject line = ParseFlatJson(result.out.substr(start, end - start));
        start = end == std::string::npos ? result.out.size() : end + 1;
        plan[Text(line, "source")] = {Text(line, "output"), Text(line, "action")};
    }
    return plan;
}

// What a dry run shows is what the run does: every file it reached had its planned
// action and, unless its name comes from its content, its planned output.
void TSoakRoundRun::CheckPlanKept(const std::map<std::string, TPlanned>& plan, const TRun& run) const {
    SCOPED_TRACE("against the dry run");
    ++m_totals.Outcomes["runs checked against their dry run"];
    for (const TRunRow& row : run.Rows) {
        // Rows are matched by source path exactly as printed, so both runs must name each source
        // the same way.
        const auto planned = plan.find(row.Source);
        if (planned == plan.end()) {
            ADD_FAILURE() << "not in the dry run: " << Shown(row.Source);
            continue;
        }
        const std::string& action = planned->second.Action;
        if (row.Status == "Encrypted") {
            EXPECT_EQ(action, "encrypt") << Shown(row.Source);
        } else if (row.Status == "Decrypted") {
            EXPECT_TRUE(action == "decrypt" || action == "restore-by-signature") << Shown(row.Source);
        } else if (row.Error.empty()) {
            // Without an error, any other status, such as Ignored, must come from a copy or a
            // signature restore; a row with an error has no action checked.
            EXPECT_TRUE(action == "copy" || action == "restore-by-signature")
                << action << ' ' << Shown(row.Source);
        }
        if (!row.Output.empty() && action != "restore-by-signature") {
            EXPECT_EQ(Normal(row.Output), Normal(planned->second.Output)) << Shown(row.Source);
        }
    }
    // An interrupted run, or one without counts, may have ended before its last file, so only a
    // complete run must have as many rows as the plan has sources.
    if (!run.Interrupted && run.Summary) {
        EXPECT_EQ(plan.size(), run.Rows.size()) << "the dry run and the run have other files";
    }
}

// Every change below the scratch root is an output of the run: inside the output
// folder, or, beside the sources, one of the files the run names as outputs.
void TSoakRoundRun::CheckChanges(const TSoakSnapshot& before, const std::string& outputFolder,
                                 const std::set<std::string>& outputs) const {
    // Matching inside + "/" rather than a bare prefix keeps a sibling such as "enc2" from counting
    // as inside "enc"; an empty inside matches nothing.
    const std::string inside = outputFolder.empty() ? std::string() : RelativeTo(outputFolder, m_root);
    for (const TSoakChange& change : ChangesBetween(before, SnapshotOf(m_root, "data"))) {
        const bool inOutputFolder =
            !inside.empty() && (change.Path == inside || change.Path.starts_with(inside + "/"));
        // At rebuilds the full path so it can be looked up among the outputs the rows named.
        const bool namedOutput = outputs.contains(Normal(At(change.Path)));
        // Only the output folder holds files that a run may replace.
        EXPECT_TRUE((change.What == "added" && namedOutput) || (change.What != "removed" && inOutputFolder))
            << change.What << " outside the output: " << Shown(change.Path);
    }
}

void TSoakRoundRun::Encrypt() {
    // The folder is settled before DrawEncryptPaths, which reads m_encryptedAmongSources.
    switch (m_round.EncryptOutput) {
        case TSoakOutput::Beside:
            m_encryptFolder = m_source;
            break;
        case TSoakOutput::Folder:
        case TSoakOutput::CustomPath:
            // Below puts the outputs in a folder inside src but not src itself, so it does not set
            // m_encryptedAmongSources and the decryption can name that folder whole.
            m_encryptFolder = m_round.EncryptIntoSources == TSoakInside::SourceFolder ? m_source
                              : m_round.EncryptIntoSources == TSoakInside::Below      ? At("src/sealed out")
                                                                                      : At("enc");
            break;
    }
    m_encryptedAmongSources = m_encryptFolder == m_source;
    DrawEncryptPaths();
    EncryptOnce();
    // A second run over sources among which the first put its outputs would take
    // those for sources too.
    if (!m_round.EncryptTwice || m_encryptedAmongSources || m_cutShort || ::testing::Test::HasFailure()) {
        return;
    }
    SCOPED_TRACE("encrypting again into the same folder");
    // The first run's bytes are read now, as the second run replaces the same files.
    std::map<std::string, std::string> first;
    for (const auto& [path, encrypted] : m_encrypted) {
        first[path] = ReadAll(path);
    }
    // A copy, because the second run's rows overwrite m_encrypted under the same paths;
    // m_encryptedPaths also gains duplicates, but it is read only when the outputs lie among the
    // sources, a case that never gets here.
    const std::map<std::string, TEncrypted> firstRows = m_encrypted;
    const std::vector<std::string> again = EncryptOnce();
    if (m_cutShort) {
        return;
    }
    // The outputs are replaced under their names; without a random pad byte the
    // same file under the same password and settings encrypts to the same bytes.
    EXPECT_EQ(again.size(), firstRows.size());
    // Names must match for every output; bytes only for copies and Zero padding.
    for (const std::string& path : again) {
        const auto before = firstRows.find(path);
        EXPECT_NE(before, firstRows.end()) << "a new output name: " << Shown(path);
        if (before != firstRows.end() && (before->second.Copied || Padding() == TSoakPadding::Zero)) {
            EXPECT_TRUE(ReadAll(path) == first[path]) << "encrypts to other bytes: " << Shown(path);
        }
    }
}

void TSoakRoundRun::DrawEncryptPaths() {
    // Draws of their own, so that the round's other draws stay as they were.
    TSoakRandom random(m_seed ^ 0x5eedf01d5eedf01dULL);
    // Only an output folder apart from the source folder can be fed the entries one by one, and a
    // quarter of those rounds are.
    const bool oneByOne = !m_encryptedAmongSources && random.Chance(0.25);
    m_encryptPaths = {m_source};
    m_mirrored.clear();
    std::set<std::string> entries;
    for (const TSoakFile& file : m_files) {
        // A folder named on its own is mirrored from itself down; a file goes
        // straight into the output folder.
        const std::size_t slash = file.Relative.find('/');
        // Example: one by one, "docs/a/b.txt" lands at "a/b.txt" below the output folder and a
        // top-level "c.txt" stays "c.txt"; otherwise every path is kept whole.
        m_mirrored.push_back(oneByOne && slash != std::string::npos ? file.Relative.substr(slash + 1)
                                                                    : file.Relative);
        // For a top-level file find gives npos and substr keeps the whole name, so entries holds
        // each top-level entry that is or holds a file, once and in sorted order.
        entries.insert(file.Relative.substr(0, slash));
    }
    if (oneByOne) {
        m_encryptPaths.clear();
        for (const std::string& entry : entries) {
            m_encryptPaths.push_back(m_source + "/" + entry);
        }
        ++m_totals.Outcomes["encrypt the source folder's entries one by one"];
    }
    m_stems.clear();
    // Example: "a/r.txt" and "a/r.doc" both count under folder "a" and stem "r", giving 2, so
    // StemUnique is false for both and their exact output names go unchecked.
    for (const std::string& mirrored : m_mirrored) {
        ++m_stems[FolderOf(mirrored) + "/" + StemOf(NameOf(mirrored))];
    }
}

std::vector<std::string> TSoakRoundRun::EncryptOnce() {
    std::set<std::string> outputs;
    // A fresh allowed set per run, so the second encryption's changes are judged by its own
    // outputs.
    const TRun run = RunDirection(TSoakDirection::Encrypt, m_encryptFolder, m_encryptPaths, outputs);
    SCOPED_TRACE("encrypting (exit status " + std::to_string(run.Status) + ", " +
                 std::to_string(run.Rows.size()) + " rows" + (run.Interrupted ? ", interrupted" : "") +
                 "); standard error: " + Shown(run.Err));
    std::map<std::string, std::int64_t> tally;
    bool stopped = false;
    bool failed = false;
    for (const TRunRow& row : run.Rows) {
        // Once a row has stopped the run, no row may follow it.
        EXPECT_FALSE(stopped) << "a file after the one that stopped the run: " << Shown(row.Source);
        CheckEncryptedRow(row, tally, stopped, failed);
    }
    // Interrupted, a run ends after the rows it finished; only those have outputs.
    const bool cut = run.Interrupted && !run.EndedBySignal && !stopped && run.Rows.size() < m_files.size();
    // m_cutShort also covers a run ended by the signal, which writes no rows; Encrypt reads it to
    // skip the second run and its comparison.
    m_cutShort = cut || run.EndedBySignal;
    if (cut) {
        EXPECT_NE(run.Err.find("interrupted"), std::string::npos);
        ++m_totals.Outcomes["encrypt interrupted before its last file"];
    }
    if (run.EndedBySignal) {
        ++m_totals.Outcomes["interrupted before the program was set up"];
    }
    if (run.EndedBySignal) {
        EXPECT_TRUE(run.Rows.empty());
    } else if (stopped) {
        // A stopped run exits with 1 and prints no counts; otherwise a failed file or a cut alone
        // makes the status 1.
        EXPECT_EQ(run.Status, 1);
        EXPECT_FALSE(run.Summary) << "counts after a run that stopped";
        EXPECT_LE(run.Rows.size(), m_files.size());
    } else {
        EXPECT_EQ(run.Status, failed || cut ? 1 : 0);
        if (!cut) {
            EXPECT_EQ(run.Rows.size(), m_files.size()) << "not every source was a row";
        }
        EXPECT_TRUE(run.Summary) << "no counts";
        // A missing summary yields -1, so each count check fails without dereferencing it.
        EXPECT_EQ(run.Summary ? Count(*run.Summary, "ignored") : -1, tally["Ignored"]);
        EXPECT_EQ(run.Summary ? Count(*run.Summary, "encrypted") : -1, tally["Encrypted"]);
        // The summary's "unencrypted" count matches rows whose status is "Unencrypt".
        EXPECT_EQ(run.Summary ? Count(*run.Summary, "unencrypted") : -1, tally["Unencrypt"]);
    }
    // The report lists every source, so a stopped or cut run still owes a line per file.
    CheckReport(run.Report, run, m_files.size());
    // Among the sources the folder also holds the sources, so the comparison is made only for a
    // separate output folder; after a second run m_encrypted holds both runs' names, which must
    // coincide.
    if (!m_encryptedAmongSources) {
        // The output folder holds the outputs and nothing else.
        std::set<std::string> found;
        // A run interrupted before writing anything may leave no output folder, which then counts
        // as empty.
        if (fs::exists(m_encryptFolder)) {
            for (const auto& entry : fs::recursive_directory_iterator(m_encryptFolder)) {
                if (!entry.is_directory()) {
                    found.insert(Normal(entry.path().string()));
                }
            }
        }
        std::set<std::string> expected;
        for (const auto& [path, encrypted] : m_encrypted) {
            expected.insert(path);
        }
        EXPECT_EQ(found, expected) << "the output folder holds other files than the outputs";
    }
    std::vector<std::string> written;
    for (const TRunRow& row : run.Rows) {
        if (!row.Output.empty()) {
            written.push_back(Normal(row.Output));
        }
    }
    return written;
}

void TSoakRoundRun::CheckEncryptedRow(const TRunRow& row, std::map<std::string, std::int64_t>& tally,
                                      bool& stopped, bool& failed) {
    // A row naming no drawn file fails and leaves only this function; EncryptOnce's loop goes on.
    const std::string relative = RelativeTo(row.Source, m_source);
    const auto original = std::ranges::find(m_files, relative, &TSoakFile::Relative);
    ASSERT_NE(original, m_files.end()) << "a row of no source: " << Shown(row.Source);
    const std::size_t index = static_cast<std::size_t>(original - m_files.begin());
    SCOPED_TRACE("source " + Shown(relative) + " of " + std::to_string(original->Content.size()) + " bytes");
    ++tally[row.Status];
    ++m_totals.Outcomes["encrypt " + row.Status];
    // The decision and length come from the model of the rule and cipher, not from the run;
    // EncryptedLength gives no value for a file that cannot be encrypted.
    const TSoakDecision decision = EncryptDecision(m_round.Rule, NameOf(relative));
    const std::optional<std::uint64_t> length =
        EncryptedLength(original->Content.size(), Method(), Padding());
    if (decision.Action == TSoakAction::Encrypt && !length) {
        // A Fast head needs 16 bytes: the file fails, and a rule with a type list stops there.
        EXPECT_EQ(row.Status, "Unencrypt");
        EXPECT_FALSE(row.Error.empty());
        EXPECT_TRUE(row.Output.empty());
        // failed makes the expected exit status 1; stopped makes EncryptOnce expect no later rows
        // and no counts.
        failed = true;
        stopped = m_round.Rule.Variant != TSoakVariant::All;
        m_totals.Outcomes[stopped ? "encrypt stopped at a short Fast file"
                                  : "encrypt failed on a short Fast file"]++;
        return;
    }
    EXPECT_TRUE(row.Error.empty()) << Shown(row.Error);
    ASSERT_FALSE(row.Output.empty());
    const std::string content = ReadAll(row.Output);
    const std::string outputName = NameOf(Normal(row.Output));
    if (decision.Action == TSoakAction::Copy) {
        EXPECT_EQ(row.Status, decision.CopyStatus);
        EXPECT_TRUE(content == original->Content) << "the copy differs from its source";
    } else {
        EXPECT_EQ(row.Status, "Encrypted");
        // The size must equal the modeled length exactly; the tail is compared only then.
        EXPECT_EQ(content.size(), *length);
        if (Method() == kMethodFast && content.size() == *length) {
            // Fast changes only the source's first 16 bytes: the rest must follow the output's
            // head, whose length depends on the padding.
            EXPECT_TRUE(content.substr(FastHeadLength(Padding())) == original->Content.substr(16))
                << "a Fast output's tail is not its source's";
        }
    }
    const std::string expectedExt = decision.NewExt.empty() ? ExtOf(NameOf(relative)) : decision.NewExt;
    EXPECT_EQ(ExtOf(outputName), expectedExt) << Shown(row.Output);
    if (m_encryptedAmongSources) {
        EXPECT_EQ(FolderOf(Normal(row.Output)), FolderOf(Normal(row.Source))) << Shown(row.Output);
        // Among the sources only the start of the name is checked, since a number may follow the
        // stem.
        EXPECT_TRUE(outputName.starts_with(StemOf(NameOf(relative)))) << Shown(row.Output);
    } else {
        const std::string outputRelative = RelativeTo(row.Output, m_encryptFolder);
        EXPECT_EQ(FolderOf(outputRelative), FolderOf(m_mirrored[index])) << Shown(row.Output);
        // The exact path is checked only with no replacement extension and a unique stem.
        if (decision.NewExt.empty() && StemUnique(index)) {
            EXPECT_EQ(outputRelative, m_mirrored[index]);
        }
    }
    if (m_round.KeepFileTime) {
        EXPECT_TRUE(SameTime(row.Output, original->Modified)) << "output time differs: " << Shown(row.Output);
    }
    // Keyed by normalized output path, which Decrypt uses to find each row's original; Copied and
    // NewExt decide what the decryption must give back.
    m_encrypted[Normal(row.Output)] = {index, Normal(row.Output), decision.Action == TSoakAction::Copy,
                                       decision.NewExt};
    m_encryptedPaths.push_back(Normal(row.Output));
}

void TSoakRoundRun::Decrypt() {
    std::vector<std::string> paths;
    if (m_encryptedAmongSources) {
        // The outputs lie among their sources: they are named one by one.
        paths = m_encryptedPaths;
        // Naming their folder would also feed the sources to the decryption; an encryption that
        // wrote nothing leaves no decryption to run.
        if (paths.empty()) {
            return;
        }
    } else if (m_encrypted.empty()) {
        return;
    } else {
        // The folder is named with a trailing slash three times in ten, so both spellings must
        // reach the same files.
        paths.push_back(m_encryptFolder + (m_random.Chance(0.3) ? "/" : ""));
    }
    // An empty folder stands for Beside: RunDirection creates nothing and CheckChanges allows only
    // named outputs.
    const std::string folder = m_round.DecryptOutput == TSoakOutput::Beside ? std::string() : At("dec");
    std::set<std::string> outputs;
    const TRun run = RunDirection(TSoakDirection::Decrypt, folder, paths, outputs);
    SCOPED_TRACE("decrypting (exit status " + std::to_string(run.Status) + ", " +
                 std::to_string(run.Rows.size()) + " rows" + (run.Interrupted ? ", interrupted" : "") +
                 "); standard error: " + Shown(run.Err));
    // A decryption is cut only when it gave fewer rows than the encryption has outputs.
    const bool cut = run.Interrupted && !run.EndedBySignal && run.Rows.size() < m_encrypted.size();
    if (cut) {
        ++m_totals.Outcomes["decrypt interrupted before its last file"];
    }
    if (run.EndedBySignal) {
        ++m_totals.Outcomes["interrupted before the program was set up"];
        EXPECT_TRUE(run.Rows.empty());
        return;
    }
    // No file may fail the decryption: only a cut makes the status 1.
    EXPECT_EQ(run.Status, cut ? 1 : 0);
    std::map<std::string, std::int64_t> tally;
    std::set<std::string> seen;
    for (const TRunRow& row : run.Rows) {
        const auto encrypted = m_encrypted.find(Normal(row.Source));
        EXPECT_NE(encrypted, m_encrypted.end())
            << "a row of no output of the encryption: " << Shown(row.Source);
        if (encrypted != m_encrypted.end()) {
            seen.insert(encrypted->first);
            CheckDecryptedRow(row, encrypted->second, tally);
        }
    }
    if (!cut) {
        EXPECT_EQ(seen.size(), m_encrypted.size()) << "not every encrypted file was a row";
    }
    // The ASSERT leaves Decrypt, so a run without counts gets no report check either.
    ASSERT_TRUE(run.Summary) << "no counts";
    EXPECT_EQ(Count(*run.Summary, "ignored"), tally["Ignored"]);
    EXPECT_EQ(Count(*run.Summary, "decrypted"), tally["Decrypted"]);
    EXPECT_EQ(Count(*run.Summary, "undecrypted"), 0);
    // With "undecrypted" at zero, every row must be Ignored or Decrypted.
    EXPECT_EQ(static_cast<std::size_t>(tally["Ignored"] + tally["Decrypted"]), run.Rows.size());
    CheckReport(run.Report, run, m_encrypted.size());
}

// The report holds every file of the run in its order, with the status the JSON
// lines gave; the files a stopped run did not reach have none.
void TSoakRoundRun::CheckReport(const std::string& file, const TRun& run, std::size_t rows) const {
    // Empty when --report was not given or the run ended by the signal.
    if (file.empty()) {
        return;
    }
    const std::vector<std::vector<std::string>> lines = larkvault::test::ParseCsv(ReadAll(file));
    // One header line, then one per file the run was given: 5 sources give 6 lines, whether or not
    // the run reached them all.
    ASSERT_EQ(lines.size(), rows + 1) << "report lines";
    for (std::size_t i = 0; i < rows; ++i) {
        const std::vector<std::string>& line = lines[i + 1];
        // The ASSERT ends the check at the first line without six fields; fields 1, 3 and 4 are
        // status, source and output, names unescaped before comparing.
        ASSERT_EQ(line.size(), 6u);
        if (i < run.Rows.size()) {
            EXPECT_EQ(line[1], run.Rows[i].Status);
            EXPECT_EQ(larkvault::test::UnescapeName(line[3]), run.Rows[i].Source);
            EXPECT_EQ(larkvault::test::UnescapeName(line[4]), run.Rows[i].Output);
        } else {
            EXPECT_EQ(line[1], "") << "a status for a file the run did not reach";
        }
    }
}

void TSoakRoundRun::CheckDecryptedRow(const TRunRow& row, const TEncrypted& encrypted,
                                      std::map<std::string, std::int64_t>& tally) const {
    // encrypted.Original is the index into m_files recorded at encryption.
    const TSoakFile& original = Original(encrypted.Original);
    SCOPED_TRACE("source " + Shown(original.Relative) + " of " + std::to_string(original.Content.size()) +
                 " bytes, encrypted as " + Shown(encrypted.Path));
    ++tally[row.Status];
    ++m_totals.Outcomes["decrypt " + row.Status];
    EXPECT_TRUE(row.Error.empty()) << Shown(row.Error);
    ASSERT_FALSE(row.Output.empty());
    const std::string content = ReadAll(row.Output);
    // Counted, not failed: RestoredContent models what decryption gives back, and the checks below
    // compare with that.
    if (content != original.Content) {
        ++m_totals.Outcomes["decrypt not the source's bytes, as foreseen"];
    }
    const std::string encryptedContent = ReadAll(encrypted.Path);
    const std::string restored = RestoredContent(original.Content, Method(), Padding());
    // The decision is taken on the encrypted file's name, which may carry a replacement extension.
    const TSoakDecision decision = DecryptDecision(m_round.Rule, NameOf(encrypted.Path));
    // Whether the output should carry its original's name (its folder aside).
    bool originalName = !encrypted.Copied && encrypted.NewExt.empty();
    switch (decision.Action) {
        case TSoakAction::Copy:
            EXPECT_EQ(row.Status, "Ignored");
            EXPECT_TRUE(encrypted.Copied) << "encrypted, but copied back";
            EXPECT_TRUE(content == original.Content) << "the copy differs from its source";
            // A copy passes both runs unchanged, so it also keeps its original's name.
            originalName = true;
            break;
        case TSoakAction::Decrypt:
        case TSoakAction::Encrypt:
            EXPECT_EQ(row.Status, "Decrypted");
            EXPECT_FALSE(encrypted.Copied) << "copied, but decrypted back";
            EXPECT_TRUE(content == restored)
                << "does not come back: " << content.size() << " bytes, expected " << restored.size();
            break;
        case TSoakAction::RestoreBySignature: {
            ++m_totals.Outcomes["decrypt by signature " + row.Status];
            const std::string signature = SignatureExtOf(restored);
            const std::size_t head = Method() == kMethodFast ? FastHeadLength(Padding()) : 16;
            const std::size_t size = original.Content.size();
            // Example: a copied 20-byte source under a method other than Fast leaves 20 % 16 = 4,
            // so it cannot be decrypted and must pass through Ignored, unchanged, under its own
            // name.
            const bool cannotDecrypt = Method() == kMethodFast ? size < head : size % 16 != 0 || size == 0;
            if (encrypted.Copied && !cannotDecrypt) {
                // A plain file that carries a replacement extension decrypts into
                // bytes no one can foresee; either they show a listed signature or
                // the file is passed on as it is.
                EXPECT_TRUE(row.Status == "Decrypted" || content == original.Content) << row.Status;
                originalName = false;
            } else if (!encrypted.Copied && !signature.empty() && OnTypeList(m_round.Rule, signature)) {
                EXPECT_EQ(row.Status, "Decrypted");
                EXPECT_TRUE(content == restored)
                    << "does not come back: " << content.size() << " bytes, expected " << restored.size();
                // The content names the extension: a file whose content is of
                // another listed type comes back under that type's extension.
                EXPECT_EQ(ExtOf(NameOf(Normal(row.Output))), signature) << Shown(row.Output);
                // The original's name comes back only when the signature is the source's own
                // extension.
                originalName = signature == ExtOf(NameOf(original.Relative));
            } else {
                // Content of no listed type keeps its encrypted form and name.
                EXPECT_EQ(row.Status, "Ignored");
                EXPECT_TRUE(content == encryptedContent) << "not passed on as it was";
                // A copy passed on keeps its own name; an encrypted file keeps the encryption's
                // name, not the original's.
                originalName = encrypted.Copied;
            }
            break;
        }
    }
    if (m_round.KeepFileTime) {
        EXPECT_TRUE(SameTime(row.Output, original.Modified)) << "output time differs: " << Shown(row.Output);
    }
    // Beside outputs lie next to the file decrypted, which is the encryption's output.
    if (m_round.DecryptOutput == TSoakOutput::Beside) {
        EXPECT_EQ(FolderOf(Normal(row.Output)), FolderOf(Normal(row.Source))) << Shown(row.Output);
    } else if (!m_encryptedAmongSources) {
        // Both runs mirrored the tree: it comes back where the encryption put it.
        const std::string& mirrored = m_mirrored[encrypted.Original];
        const std::string outputRelative = RelativeTo(row.Output, At("dec"));
        EXPECT_EQ(FolderOf(outputRelative), FolderOf(mirrored)) << Shown(row.Output);
        // As at encryption, the exact path is checked only for an original name with a unique
        // stem.
        if (originalName && StemUnique(encrypted.Original)) {
            EXPECT_EQ(outputRelative, mirrored);
        }
    }
}

void TSoakRoundRun::CheckSourcesUnchanged() const {
    for (const TSoakFile& file : m_files) {
        // Outputs written among or below the sources are not in m_files, so only the drawn files
        // are checked, for bytes and time.
        const std::string path = m_source + "/" + file.Relative;
        EXPECT_TRUE(ReadAll(path) == file.Content) << "a source changed: " << Shown(file.Relative);
        EXPECT_TRUE(SameTime(path, file.Modified)) << "a source's time changed: " << Shown(file.Relative);
    }
}

}  // namespace larkvault::soak
