// The order of the monitoring steps, with steps that record what they were asked and what the
// stop event and COM looked like at that moment.

#include "engine/monitor/MonitorSequence.h"
#include "tests/engine/monitor/MonitorTestSupport.h"
#include "tests/support/RecordingOutput.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <functional>
#include <string>
#include <vector>

using namespace monitortest;

namespace {

bool StopSet()
{
    return WaitForSingleObject(StopEventHandle.Get(), 0) == WAIT_OBJECT_0;
}

// "mta" when the thread is in the multithreaded apartment, "none" when COM is not initialised.
std::string Apartment()
{
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (hr == RPC_E_CHANGED_MODE)
        return "mta";
    if (SUCCEEDED(hr))
        CoUninitialize();
    return hr == S_OK ? "none" : "sta";
}

class RecordingSteps : public IMonitorSteps {
public:
    DWORD CreateJournal() override { return Note("journal"); }
    DWORD TakeRegistrySnapshot() override
    {
        Note("snapshot");
        return snapshotResult;
    }
    DWORD RunInstaller(const CString& commandLine) override
    {
        return Note("run " + testsupport::Utf8(commandLine.View()));
    }
    void SetEndTime(ULONGLONG) override { Note("end time"); }
    DWORD CollectChangedFiles() override
    {
        Note("files");
        return filesResult;
    }
    DWORD CollectRegistryChanges() override
    {
        Note("registry");
        return registryResult;
    }
    DWORD CopyChangedFiles(const CString& folder) override
    {
        Note("copy " + testsupport::Utf8(folder.View()));
        return 5;
    }

    // Called after a step is noted, with the step's name.
    std::function<void(const std::string&)> after;
    DWORD snapshotResult = 0;
    DWORD filesResult = 0;
    DWORD registryResult = 0;
    std::vector<std::string> calls;

private:
    DWORD Note(const std::string& step)
    {
        calls.push_back(step + (StopSet() ? " [stop]" : "") + " [" + Apartment() + "]");
        if (after)
            after(step.substr(0, step.find(' ')));
        return 0;
    }
};

class PageTexts : public IMonitorPage {
public:
    void SetStatusText(const wchar_t* text) override { texts.push_back(testsupport::Utf8(text ? text : L"")); }
    void ReportCopyFailure(DWORD error) override { copyFailures.push_back(error); }
    void ReportSnapshotFailure(DWORD error) override { snapshotFailures.push_back(error); }
    void ReportIncompleteChanges(DWORD error) override { incomplete.push_back(error); }
    bool BeginInstallation() override
    {
        texts.push_back("begin installation");
        return installationAllowed;
    }
    // Noted with the stop event's state: a Stop from the run must still be set here.
    void EndInstallation() override { texts.push_back(StopSet() ? "end installation [stop]" : "end installation"); }
    std::vector<std::string> texts;
    std::vector<DWORD> copyFailures;
    std::vector<DWORD> snapshotFailures;
    std::vector<DWORD> incomplete;
    bool installationAllowed = true;
};

class Sequence : public MonitorTest {
protected:
    DWORD Run() { return RunMonitorSequence(steps, L"setup.exe /x", L"D:\\Project", &page); }

    RecordingSteps steps;
    PageTexts page;
};

} // namespace

TEST_F(Sequence, StepsRunInOrderAndAStopDuringTheRunOnlyEndsTheRun)
{
    steps.after = [](const std::string& step) {
        if (step == "run")
            SetEvent(StopEventHandle.Get()); // "Stop Monitoring" while the setup program runs
    };
    EXPECT_EQ(5u, Run()) << "the copy's result";
    const std::vector<std::string> expected = {
        "journal [mta]", "snapshot [mta]", "run setup.exe /x [mta]", "end time [mta]", "files [mta]",
        "registry [mta]", "copy D:\\Project [none]",
    };
    EXPECT_EQ(expected, steps.calls) << "the stop event is reset after the run; COM ends before the copy";
    // the page's texts word for word (two blanks before "installer")
    const std::vector<std::string> texts = {
        "Creating the system snapshot...", "begin installation",
        "Installation process is started. Complete the installation steps and then close the  installer dialog.",
        "end installation [stop]", "Getting system changes...", "Copy files..."};
    EXPECT_EQ(texts, page.texts) << "the page takes its Stop away before the event is reset";
    EXPECT_EQ(std::vector<DWORD>{5}, page.copyFailures) << "the page hears of the failed copy";
}

TEST_F(Sequence, AStopBeforeTheRunOrBeforeTheCopyEndsTheSequence)
{
    const struct {
        const char* stopAfter;
        std::vector<std::string> calls;
        size_t texts;
    } cases[] = {
        {"snapshot", {"journal", "snapshot"}, 1},
        {"files", {"journal", "snapshot", "run", "end", "files", "registry"}, 5},
    };
    for (const auto& c : cases) {
        RecordingSteps recording;
        PageTexts texts;
        ResetEvent(StopEventHandle.Get());
        const std::string stopAfter = c.stopAfter;
        recording.after = [stopAfter](const std::string& step) {
            if (step == stopAfter)
                SetEvent(StopEventHandle.Get());
        };
        EXPECT_EQ(DWORD(ERROR_CANCELLED), RunMonitorSequence(recording, L"setup.exe", L"D:\\P", &texts)) << c.stopAfter;
        std::vector<std::string> names;
        for (const std::string& call : recording.calls)
            names.push_back(call.substr(0, call.find(' ')));
        EXPECT_EQ(c.calls, names) << "stop after " << c.stopAfter;
        EXPECT_EQ(c.texts, texts.texts.size()) << "stop after " << c.stopAfter;
        EXPECT_EQ("none", Apartment()) << "COM is uninitialised on every way out";
    }
}

TEST_F(Sequence, AStepThatThrowsEndsTheSequenceWithAnError)
{
    steps.after = [](const std::string& step) {
        if (step == "files")
            throw std::bad_alloc();
    };
    EXPECT_EQ(DWORD(ERROR_NOT_ENOUGH_MEMORY), Run());
    EXPECT_EQ("none", Apartment());
}

// A registry walk that fails is no complete run: the sequence says so on the output it was handed
// (never on the process-wide one) and ends with the walk's error.
TEST_F(Sequence, AFailedRegistryWalkIsReportedAndEndsTheRunWithItsError)
{
    const struct {
        const char* label;
        DWORD snapshotResult;
        DWORD registryResult;
        std::vector<std::string> calls;
        const wchar_t* line;
    } cases[] = {
        // Nothing installed yet: against a partial snapshot every key would look new.
        {"snapshot", ERROR_NOT_ENOUGH_MEMORY, 0, {"journal", "snapshot"}, kSnapshotFailedLine},
        // Installed already: the files are still copied, but the run reports the failure.
        {"difference", 0, ERROR_NOT_ENOUGH_MEMORY, {"journal", "snapshot", "run", "end", "files", "registry", "copy"},
         kRegistryChangesFailedLine},
        {"difference, hive missing", 0, ERROR_FILE_NOT_FOUND,
         {"journal", "snapshot", "run", "end", "files", "registry", "copy"}, kRegistryChangesFailedLine},
    };
    for (const auto& c : cases) {
        RecordingSteps recording;
        recording.snapshotResult = c.snapshotResult;
        recording.registryResult = c.registryResult;
        RecordingOutput output;
        RecordingOutput processWide;
        IOutputSink* previous = SetOutputSink(&processWide);
        const DWORD result = RunMonitorSequence(recording, L"setup.exe", L"D:\\P", nullptr, MonitorOptions{&output, {}});
        SetOutputSink(previous);

        EXPECT_EQ(c.snapshotResult ? c.snapshotResult : c.registryResult, result)
            << c.label << ": the walk's error, not the copy's result";
        std::vector<std::string> names;
        for (const std::string& call : recording.calls)
            names.push_back(call.substr(0, call.find(' ')));
        EXPECT_EQ(c.calls, names) << c.label;
        CString expected;
        expected.Format(c.line, static_cast<int>(result));
        EXPECT_EQ(std::vector<std::string>{testsupport::Utf8(expected.View())}, output.lines) << c.label;
        EXPECT_TRUE(processWide.lines.empty()) << c.label;
    }
}

// A file scan that fails, or whose journal lost changes of the run, is reported like a failed
// registry difference: its line, the copy of what was found, the page told that the run is
// incomplete, and its error as the result.
TEST_F(Sequence, Bug_AFileScanThatFailedOrLostChangesIsReportedAndTheRunIsIncomplete)
{
    const struct {
        const char* label;
        DWORD filesResult;
        DWORD registryResult;
        std::vector<std::pair<const wchar_t*, DWORD>> lines;
        DWORD result;
    } cases[] = {
        {"changes lost", ERROR_NOTIFY_ENUM_DIR, 0, {{kFileChangesFailedLine, ERROR_NOTIFY_ENUM_DIR}},
         ERROR_NOTIFY_ENUM_DIR},
        {"no journal", ERROR_NOT_SUPPORTED, 0, {{kFileChangesFailedLine, ERROR_NOT_SUPPORTED}}, ERROR_NOT_SUPPORTED},
        {"registry too", ERROR_NOTIFY_ENUM_DIR, ERROR_NOT_ENOUGH_MEMORY,
         {{kFileChangesFailedLine, ERROR_NOTIFY_ENUM_DIR}, {kRegistryChangesFailedLine, ERROR_NOT_ENOUGH_MEMORY}},
         ERROR_NOTIFY_ENUM_DIR},
        {"registry alone", 0, ERROR_NOT_ENOUGH_MEMORY, {{kRegistryChangesFailedLine, ERROR_NOT_ENOUGH_MEMORY}},
         ERROR_NOT_ENOUGH_MEMORY},
    };
    for (const auto& c : cases) {
        RecordingSteps recording;
        PageTexts texts;
        recording.filesResult = c.filesResult;
        recording.registryResult = c.registryResult;
        RecordingOutput output;
        const DWORD result = RunMonitorSequence(recording, L"setup.exe", L"D:\\P", &texts, MonitorOptions{&output, {}});
        EXPECT_EQ(c.result, result) << c.label;
        ASSERT_FALSE(recording.calls.empty()) << c.label;
        EXPECT_EQ("copy", recording.calls.back().substr(0, 4)) << c.label << ": what was found is still copied";
        std::vector<std::string> expected;
        for (const auto& [format, error] : c.lines) {
            CString line;
            line.Format(format, static_cast<int>(error));
            expected.push_back(testsupport::Utf8(line.View()));
        }
        EXPECT_EQ(expected, output.lines) << c.label;
        EXPECT_EQ(std::vector<DWORD>{c.result}, texts.incomplete) << c.label << ": the page must not call the run complete";
    }
    RecordingSteps clean;
    PageTexts texts;
    RecordingOutput output;
    EXPECT_EQ(5u, RunMonitorSequence(clean, L"setup.exe", L"D:\\P", &texts, MonitorOptions{&output, {}}));
    EXPECT_TRUE(texts.incomplete.empty()) << "a failed copy alone leaves the collected changes whole";
}

TEST_F(Sequence, AStopDuringTheSnapshotIsNoFailure)
{
    steps.snapshotResult = ERROR_CANCELLED;
    steps.after = [](const std::string& step) {
        if (step == "snapshot")
            SetEvent(StopEventHandle.Get());
    };
    RecordingOutput output;
    EXPECT_EQ(DWORD(ERROR_CANCELLED), RunMonitorSequence(steps, L"setup.exe", L"D:\\P", &page, MonitorOptions{&output, {}}));
    EXPECT_TRUE(output.lines.empty()) << "a stop asked for by the user is no error to report";
}

// The page hears of a failed snapshot, so that it can say so and offer the start again.
TEST_F(Sequence, AFailedSnapshotIsReportedToThePage)
{
    steps.snapshotResult = ERROR_NOT_ENOUGH_MEMORY;
    RecordingOutput output;
    EXPECT_EQ(DWORD(ERROR_NOT_ENOUGH_MEMORY), RunMonitorSequence(steps, L"setup.exe", L"D:\\P", &page, MonitorOptions{&output, {}}));
    EXPECT_EQ(std::vector<DWORD>{ERROR_NOT_ENOUGH_MEMORY}, page.snapshotFailures);
    EXPECT_EQ(std::vector<std::string>{"Creating the system snapshot..."}, page.texts) << "no installation begun";
}

// A cancel the page took after the stop check that follows the snapshot: the setup program is
// not started, and the run ends as cancelled.
TEST_F(Sequence, Bug_ACancelBetweenTheStopCheckAndTheInstallationStartsNoSetupProgram)
{
    page.installationAllowed = false;
    EXPECT_EQ(DWORD(ERROR_CANCELLED), Run());
    std::vector<std::string> names;
    for (const std::string& call : steps.calls)
        names.push_back(call.substr(0, call.find(' ')));
    EXPECT_EQ((std::vector<std::string>{"journal", "snapshot"}), names);
    EXPECT_EQ("none", Apartment());
}
