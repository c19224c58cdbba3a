// Running loaders over damaged inputs: in the test's own process (a watchdog thread and the
// process's crash filter name the input that never came back), and as a bench that survives
// crashes and hangs (a supervisor reads a worker process's progress through a pipe, kills it when
// an input runs too long and starts a new one after the input that ended it).
//
// Threads: the loads run on the calling thread (the one that owns the windows); the watchdog and
// the supervisor's pipe reader are threads of their own that touch only the state under their
// locks. The crash filter runs on whichever thread crashed and writes with WriteFile only: the
// heap may be what broke.

#include "tests/hostile/HostileHarness.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace hostile {

namespace {

// ---- what the process is loading, for the crash filter and the watchdog -----------------------

// The description of the input being loaded, kept in a fixed buffer so that a crash report needs
// no allocation.
char g_current[4096];
volatile LONG g_loading = 0;
LONG g_crashReported = 0;

void WriteStderr(const char* text)
{
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
}

void ReportAndEnd(const char* what, UINT exitCode)
{
    if (::InterlockedExchange(&g_crashReported, 1) != 0)
        ::TerminateProcess(::GetCurrentProcess(), exitCode);
    WriteStderr("hostile: ");
    WriteStderr(what);
    if (g_loading) {
        WriteStderr(" while loading ");
        WriteStderr(g_current);
    }
    WriteStderr("\n");
    ::TerminateProcess(::GetCurrentProcess(), exitCode);
}

LONG WINAPI CrashFilter(EXCEPTION_POINTERS* pointers)
{
    // HOSTILE_DEBUG=1 in the environment leaves the crash to Wine's debugger, whose backtrace
    // shows the whole way to the fault.
    if (::GetEnvironmentVariableA("HOSTILE_DEBUG", nullptr, 0) > 0)
        return EXCEPTION_CONTINUE_SEARCH;
    // The code, and where in which module it happened: with the module's offset a developer finds
    // the line (addr2line -e <module> <image base + offset>) without a debugger.
    const EXCEPTION_RECORD* record = pointers ? pointers->ExceptionRecord : nullptr;
    HMODULE module = nullptr;
    char name[MAX_PATH] = "?";
    if (record && ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                       static_cast<LPCWSTR>(record->ExceptionAddress), &module)) {
        if (::GetModuleFileNameA(module, name, sizeof(name)) == 0)
            std::snprintf(name, sizeof(name), "?");
    }
    const char* base = std::strrchr(name, '\\');
    char text[MAX_PATH + 96];
    std::snprintf(text, sizeof(text), "crash (exception 0x%08lx at %s+0x%llx)",
                  record ? static_cast<unsigned long>(record->ExceptionCode) : 0ul, base ? base + 1 : name,
                  record && module ? static_cast<unsigned long long>(reinterpret_cast<const char*>(record->ExceptionAddress) -
                                                                     reinterpret_cast<const char*>(module))
                                   : 0ull);
    ReportAndEnd(text, 4);
    return EXCEPTION_EXECUTE_HANDLER;
}

void OnTerminate()
{
    ReportAndEnd("an exception left the program (std::terminate)", 5);
}

void OnAbort(int)
{
    ReportAndEnd("abort", 6);
}

void InstallCrashReport()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    ::SetUnhandledExceptionFilter(CrashFilter);
    std::set_terminate(OnTerminate);
    std::signal(SIGABRT, OnAbort);
}

void SetCurrent(const std::string& text)
{
    const size_t length = std::min(text.size(), sizeof(g_current) - 1);
    std::memcpy(g_current, text.data(), length);
    g_current[length] = '\0';
}

// Ends the process when one load runs longer than the hang limit.
class Watchdog {
public:
    explicit Watchdog(DWORD hangMs) : m_hangMs(hangMs), m_thread([this] { Watch(); }) {}
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    void Begin(const std::string& what)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        SetCurrent(what);
        m_started = std::chrono::steady_clock::now();
        g_loading = 1;
    }
    void End()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        g_loading = 0;
    }

private:
    void Watch()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            m_wake.wait_for(lock, std::chrono::milliseconds(100));
            if (g_loading && std::chrono::steady_clock::now() - m_started > std::chrono::milliseconds(m_hangMs)) {
                char text[64];
                std::snprintf(text, sizeof(text), "hang (no end after %lu ms)", static_cast<unsigned long>(m_hangMs));
                ReportAndEnd(text, 3);
            }
        }
    }

    DWORD m_hangMs;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::chrono::steady_clock::time_point m_started;
    std::thread m_thread;
};

} // namespace

double Milliseconds()
{
    LARGE_INTEGER frequency, counter;
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&counter);
    return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double TimeScale()
{
    char text[256] = {};
    const DWORD length = ::GetEnvironmentVariableA("WINEDEBUG", text, sizeof(text));
    return length > 0 && length < sizeof(text) && std::strstr(text, "heap") ? 30.0 : 1.0;
}

namespace {

RunOptions Scaled(const RunOptions& options)
{
    RunOptions scaled = options;
    scaled.hangMs = static_cast<DWORD>(options.hangMs * TimeScale());
    return scaled;
}

double Now()
{
    return Milliseconds();
}

// One load, with exceptions that escape it turned into a fault.
Result LoadOne(const Loader& loader, const Seed& seed, const std::vector<uint8_t>& bytes)
{
    try {
        return loader.load(seed, bytes);
    } catch (const std::exception& e) {
        return Result::Fault(std::string("exception left the load: ") + e.what());
    } catch (...) {
        return Result::Fault("exception left the load");
    }
}

// TARNWICK_HOSTILE_ONLY=<number> or <first>-<last>.
bool OnlyNumbers(uint64_t& first, uint64_t& last)
{
    wchar_t text[64] = {};
    if (::GetEnvironmentVariableW(L"TARNWICK_HOSTILE_ONLY", text, 64) == 0)
        return false;
    wchar_t* rest = nullptr;
    first = std::wcstoull(text, &rest, 10);
    last = rest && *rest == L'-' ? std::wcstoull(rest + 1, nullptr, 10) : first;
    return true;
}

// ---- bench: worker and supervisor ---------------------------------------------------------------

std::string Narrow(const wchar_t* text)
{
    return Utf8(text ? std::wstring(text) : std::wstring());
}

const Loader* FindLoader(const std::vector<Loader>& loaders, const std::string& name)
{
    for (const Loader& loader : loaders)
        if (loader.name == name)
            return &loader;
    return nullptr;
}

// Flattened for one line of the pipe.
std::string OneLine(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

// One argument of a command line, written so that the C runtime's parser gives it back unchanged
// whatever it holds: a loader's name may hold blanks ("docking registry"), quotes or backslashes.
// Backslashes are literal except before a quote, where each must be doubled, and so must those
// before the closing quote.
std::wstring QuoteArgument(const std::wstring& argument)
{
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            quoted.append(backslashes * 2 + 1, L'\\');
            quoted += c;
        } else {
            quoted.append(backslashes, L'\\');
            quoted += c;
        }
        backslashes = 0;
    }
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

// A whole decimal number and nothing else: a worker run on arguments it misread would load some
// other share than the one its supervisor counts on.
bool ParseNumber(const wchar_t* text, uint64_t& value)
{
    if (!text || *text < L'0' || *text > L'9')
        return false;
    value = 0;
    for (; *text; ++text) {
        if (*text < L'0' || *text > L'9')
            return false;
        const uint64_t digit = static_cast<uint64_t>(*text - L'0');
        if (value > (UINT64_MAX - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    return true;
}

// A worker's exit code when its arguments do not parse (also on its stderr, in words). The
// supervisor ends the share at once: starting it again would meet the same arguments.
constexpr DWORD kWorkerBadArguments = 87;

// For the harness's own test: TARNWICK_HOSTILE_WORKER_STOPS_AFTER=<n> ends every worker after n
// inputs as though its share were done, as a worker run with a wrong count would.
uint64_t PlannedWorkerStop()
{
    wchar_t value[32] = {};
    uint64_t stop = UINT64_MAX;
    if (::GetEnvironmentVariableW(L"TARNWICK_HOSTILE_WORKER_STOPS_AFTER", value, 32) > 0 && !ParseNumber(value, stop))
        stop = UINT64_MAX;
    return stop;
}

// A 64-bit FNV-1a digest of a loaded state's text: equal texts give equal digests, and two
// builds whose digests differ for an input loaded it differently.
unsigned long long Digest(const std::string& text)
{
    unsigned long long hash = 14695981039346656037ull;
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

int Worker(const Loader& loader, uint64_t first, uint64_t count)
{
    InstallCrashReport();
    const std::vector<Seed> seeds = loader.makeSeeds();
    if (seeds.empty()) {
        std::printf("noseeds\n");
        std::fflush(stdout);
        return 2;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    const uint64_t stopAfter = PlannedWorkerStop();
    for (uint64_t n = first; n - first < count; ++n) {
        if (n - first >= stopAfter)
            break;
        const Input input = LoaderInput(loader, seeds, n);
        std::printf("begin %llu %s\n", static_cast<unsigned long long>(n), OneLine(input.description).c_str());
        std::fflush(stdout);
        SetCurrent(input.description);
        g_loading = 1;
        const double started = Now();
        const Result result = LoadOne(loader, seeds[input.seed], input.bytes);
        const double ms = result.ms >= 0 ? result.ms : Now() - started;
        g_loading = 0;
        const char kind = result.kind == Result::kLoaded ? 'L' : result.kind == Result::kRefused ? 'R' : 'F';
        if (!result.state.empty())
            std::printf("state %llu %016llx\n", static_cast<unsigned long long>(n), Digest(result.state));
        std::printf("end %llu %.1f %c %s\n", static_cast<unsigned long long>(n), ms, kind, OneLine(result.fault).c_str());
        std::fflush(stdout);
    }
    return 0;
}

// Lines from a worker's stdout, read by a thread of their own so that the supervisor can wait on
// them with a time limit.
class LineReader {
public:
    explicit LineReader(HANDLE pipe) : m_pipe(pipe), m_thread([this] { Read(); }) {}
    ~LineReader()
    {
        // The worker is gone by now, so the pipe ends and the read returns.
        m_thread.join();
        ::CloseHandle(m_pipe);
    }
    // The next line; false at the end of the pipe or when none came in time.
    bool Next(std::string& line, DWORD timeoutMs, bool& ended)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ready.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !m_lines.empty() || m_ended; });
        ended = m_lines.empty() && m_ended;
        if (m_lines.empty())
            return false;
        line = std::move(m_lines.front());
        m_lines.pop_front();
        return true;
    }

private:
    void Read()
    {
        std::string pending;
        char buffer[4096];
        for (;;) {
            DWORD got = 0;
            if (!::ReadFile(m_pipe, buffer, sizeof(buffer), &got, nullptr) || got == 0)
                break;
            pending.append(buffer, got);
            size_t at;
            while ((at = pending.find('\n')) != std::string::npos) {
                std::string line = pending.substr(0, at);
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                pending.erase(0, at + 1);
                std::lock_guard<std::mutex> lock(m_mutex);
                m_lines.push_back(std::move(line));
                m_ready.notify_all();
            }
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ended = true;
        m_ready.notify_all();
    }

    HANDLE m_pipe;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::string> m_lines;
    bool m_ended = false;
    std::thread m_thread;
};

// One input's outcome, kept when the run lists its slowest inputs or writes the outcomes.
struct Outcome {
    uint64_t number = 0;
    double ms = 0;
    char kind = '?';            // L loaded, R refused, F fault, C crash, H hang
    std::string state;          // the digest of what it left ("-" when the loader gave none)
    std::string fault;
};

struct Tally {
    uint64_t inputs = 0, crashes = 0, hangs = 0, faults = 0, slow = 0, loaded = 0, refused = 0;
    double slowest = 0;
    std::vector<Outcome> outcomes; // only when asked for
};

// What the run keeps of each input beyond the counts.
struct Keep {
    bool outcomes = false;
};

// Starts this program as a worker over [first, first + count); its stdout is the returned pipe.
// One start at a time: a worker inherits every inheritable handle there is while it starts, and
// one that got another worker's pipe end would keep that pipe open after its own worker died, so
// that a crash there would look like a hang.
std::mutex g_starting;

// Starts a test of the retries below asks for: the first TARNWICK_HOSTILE_FAILED_STARTS starts of
// this supervisor fail as CreateProcess can, and the next TARNWICK_HOSTILE_SILENT_STARTS workers
// end at once without a word, as a Wine start now and then does on a loaded machine.
struct StartFaults {
    int failed = 0;
    int silent = 0;
};
StartFaults& PlannedStartFaults()
{
    static StartFaults faults = [] {
        StartFaults made;
        wchar_t value[16] = {};
        if (::GetEnvironmentVariableW(L"TARNWICK_HOSTILE_FAILED_STARTS", value, 16) > 0)
            made.failed = static_cast<int>(std::wcstol(value, nullptr, 10));
        if (::GetEnvironmentVariableW(L"TARNWICK_HOSTILE_SILENT_STARTS", value, 16) > 0)
            made.silent = static_cast<int>(std::wcstol(value, nullptr, 10));
        return made;
    }();
    return faults;
}

bool StartWorker(const std::string& loader, uint64_t first, uint64_t count, PROCESS_INFORMATION& process, HANDLE& pipe)
{
    std::lock_guard<std::mutex> starting(g_starting);
    StartFaults& planned = PlannedStartFaults();
    if (planned.failed > 0) {
        --planned.failed;
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    const bool silent = planned.silent > 0;
    if (silent)
        --planned.silent;
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    if (!::CreatePipe(&read, &write, &inherit, 0))
        return false;
    ::SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring worker = QuoteArgument(self) + L" --worker " + QuoteArgument(Wide(loader)) + L" " +
                                std::to_wstring(first) + L" " + std::to_wstring(count) + (silent ? L" --end-at-once" : L"");
    std::vector<wchar_t> command(worker.begin(), worker.end());
    command.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = write;
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    const BOOL started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    const DWORD error = ::GetLastError();
    ::CloseHandle(write);
    if (!started) {
        ::CloseHandle(read);
        ::SetLastError(error);
        return false;
    }
    pipe = read;
    return true;
}

// The time a worker has to make its seeds (a frame or two, saved) on a loaded machine.
constexpr DWORD kWorkerStartMs = 300000;
// A start that fails, and a worker that ends before it said a word, are the machine's failures,
// not an input's: under a heavy load Wine now and then cannot start a process, or ends one at
// once. A share tries again this many times in a row (waiting a little longer each time) before
// it gives up and says so; its counts never take such a start for an input's crash.
constexpr int kWorkerStartTries = 5;
// Lines about single inputs, at most this many per loader (the counts say the rest).
constexpr int kMaxReportedInputs = 20;
// Workers side by side when none is asked for: half the processors, at most four, so that a run
// shares the machine (the load times it reports are each measured under the others' load).
constexpr unsigned kMaxDefaultWorkers = 4;

void Add(Tally& total, const Tally& part)
{
    total.inputs += part.inputs;
    total.crashes += part.crashes;
    total.hangs += part.hangs;
    total.faults += part.faults;
    total.slow += part.slow;
    total.loaded += part.loaded;
    total.refused += part.refused;
    total.slowest = std::max(total.slowest, part.slowest);
    total.outcomes.insert(total.outcomes.end(), part.outcomes.begin(), part.outcomes.end());
}

// What the workers of one loader share: its name, the count of lines about single inputs, and
// stdout, which every line reaches whole.
class Reporter {
public:
    explicit Reporter(std::string loader) : m_loader(std::move(loader)) {}
    const std::string& Loader() const { return m_loader; }
    // A line about one input, while fewer than the limit were printed.
    void Input(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_reported++ < kMaxReportedInputs)
            std::printf("hostile %s: %s\n", m_loader.c_str(), text.c_str());
        std::fflush(stdout);
    }
    // A line about the run itself.
    void Say(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::printf("hostile %s: %s\n", m_loader.c_str(), text.c_str());
        std::fflush(stdout);
    }

private:
    std::string m_loader;
    std::mutex m_mutex;
    int m_reported = 0;
};

// Inputs [first, last) through workers one after another: a new worker goes on after the input
// that crashed or hung the one before. Answers 0, or 1 when no worker could be run at all.
int SuperviseShare(Reporter& reporter, uint64_t first, uint64_t last, DWORD hangMs, const Keep& keep, Tally& tally)
{
    uint64_t next = first;
    int failedStarts = 0;   // in a row
    // Counts a start that failed; false once the share should give up.
    const auto startFailed = [&](const std::string& how) {
        if (++failedStarts >= kWorkerStartTries) {
            reporter.Say("cannot start a worker: " + how + ", " + std::to_string(failedStarts) + " times in a row");
            return false;
        }
        reporter.Say("a worker did not start: " + how + "; starting it again");
        ::Sleep(200u * static_cast<DWORD>(failedStarts));
        return true;
    };
    while (next < last) {
        PROCESS_INFORMATION process = {};
        HANDLE pipe = nullptr;
        if (!StartWorker(reporter.Loader(), next, last - next, process, pipe)) {
            if (!startFailed("error " + std::to_string(::GetLastError())))
                return 1;
            continue;
        }
        LineReader reader(pipe);
        bool ready = false;
        bool saidAnything = false;
        bool endedSilently = false;
        bool endedBetweenInputs = false;
        bool inInput = false;
        uint64_t current = 0;
        std::string currentText;
        std::string currentState = "-";
        for (;;) {
            std::string line;
            bool ended = false;
            const DWORD wait = ready ? (inInput ? hangMs : kWorkerStartMs) : kWorkerStartMs;
            if (!reader.Next(line, wait, ended)) {
                if (ended) {
                    if (!saidAnything) {
                        endedSilently = true;
                        break;
                    }
                    if (!ready) {
                        reporter.Say("the worker ended before its seeds were made");
                        ::CloseHandle(process.hThread);
                        ::CloseHandle(process.hProcess);
                        return 1;
                    }
                    if (inInput) {
                        tally.crashes++;
                        tally.inputs++;
                        if (keep.outcomes)
                            tally.outcomes.push_back({current, 0, 'C', "-", {}});
                        reporter.Input("crash: " + currentText);
                        next = current + 1;
                    } else {
                        endedBetweenInputs = true;
                    }
                    break;
                }
                // Nothing in time: the input hangs (or the worker never got ready).
                ::TerminateProcess(process.hProcess, 9);
                ::WaitForSingleObject(process.hProcess, INFINITE);
                if (!ready || !inInput) {
                    reporter.Say("the worker stopped answering");
                    ::CloseHandle(process.hThread);
                    ::CloseHandle(process.hProcess);
                    return 1;
                }
                tally.hangs++;
                tally.inputs++;
                if (keep.outcomes)
                    tally.outcomes.push_back({current, static_cast<double>(hangMs), 'H', "-", {}});
                reporter.Input("hang: " + currentText);
                next = current + 1;
                break;
            }
            saidAnything = true;
            if (line == "ready") {
                ready = true;
                failedStarts = 0;
            } else if (line == "noseeds") {
                reporter.Say("no seeds");
                ::WaitForSingleObject(process.hProcess, INFINITE);
                ::CloseHandle(process.hThread);
                ::CloseHandle(process.hProcess);
                return 1;
            } else if (line.rfind("begin ", 0) == 0) {
                inInput = true;
                current = std::strtoull(line.c_str() + 6, nullptr, 10);
                currentText = line.substr(6);
                currentState = "-";
            } else if (line.rfind("state ", 0) == 0) {
                const size_t blank = line.find(' ', 6);
                if (blank != std::string::npos)
                    currentState = line.substr(blank + 1);
            } else if (line.rfind("end ", 0) == 0) {
                char* rest = nullptr;
                const uint64_t number = std::strtoull(line.c_str() + 4, &rest, 10);
                const double ms = std::strtod(rest, &rest);
                while (rest && *rest == ' ')
                    ++rest;
                const char kind = rest && *rest ? *rest : '?';
                const std::string fault = rest && rest[0] && rest[1] ? std::string(rest + 2) : std::string();
                inInput = false;
                tally.inputs++;
                tally.slowest = std::max(tally.slowest, ms);
                if (keep.outcomes)
                    tally.outcomes.push_back({number, ms, kind, currentState, fault});
                if (kind == 'L')
                    tally.loaded++;
                else if (kind == 'R')
                    tally.refused++;
                else {
                    tally.faults++;
                    reporter.Input("fault: " + currentText + ": " + fault);
                }
                if (ms > 1000) {
                    tally.slow++;
                    reporter.Input("slow (" + std::to_string(static_cast<long>(ms)) + " ms): " + currentText);
                }
                next = number + 1;
            }
        }
        ::WaitForSingleObject(process.hProcess, 10000);
        DWORD code = 0;
        ::GetExitCodeProcess(process.hProcess, &code);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
        if (endedSilently && code == kWorkerBadArguments) {
            reporter.Say("a worker refused its arguments (see its message above); the share of inputs " +
                         std::to_string(next) + " to " + std::to_string(last - 1) + " ends here");
            return 1;
        }
        if (endedSilently && !startFailed("it ended at once with code " + std::to_string(code)))
            return 1;
        // A worker that ends of its own accord has loaded its whole share; one that ends short of it,
        // with no crash or hang to blame, would end the same way again if started at the same input.
        if (endedBetweenInputs && next < last) {
            reporter.Say("a worker ended with " + std::to_string(last - next) + " inputs of its share left (" +
                         std::to_string(next) + " to " + std::to_string(last - 1) + ") and no crash or hang to blame, exit code " +
                         std::to_string(code) + "; the share ends here");
            return 1;
        }
    }
    return 0;
}

unsigned DefaultWorkers()
{
    SYSTEM_INFO system = {};
    ::GetSystemInfo(&system);
    return std::clamp<unsigned>(system.dwNumberOfProcessors / 2, 1, kMaxDefaultWorkers);
}

// The loader's inputs in as many shares as there are workers, each a run of its own (every
// worker makes its own seeds and keeps its state under its own process's key), added up into the
// loader's lines.
int Supervise(const Loader& loader, uint64_t inputs, DWORD hangMs, unsigned workers, size_t slowestListed,
              const std::string& outcomesPath)
{
    Keep keep;
    keep.outcomes = slowestListed > 0 || !outcomesPath.empty();
    workers = static_cast<unsigned>(std::clamp<uint64_t>(workers, 1, std::max<uint64_t>(1, inputs)));
    Reporter reporter(loader.name);
    std::vector<Tally> tallies(workers);
    std::vector<int> statuses(workers, 0);
    std::vector<std::thread> threads;
    for (unsigned k = 0; k < workers; ++k) {
        const uint64_t first = inputs * k / workers;
        const uint64_t last = inputs * (k + 1) / workers;
        threads.emplace_back([&, k, first, last] { statuses[k] = SuperviseShare(reporter, first, last, hangMs, keep, tallies[k]); });
    }
    for (std::thread& thread : threads)
        thread.join();
    Tally tally;
    for (const Tally& part : tallies)
        Add(tally, part);
    if (std::find(statuses.begin(), statuses.end(), 1) != statuses.end())
        return 1;
    if (!outcomesPath.empty()) {
        std::sort(tally.outcomes.begin(), tally.outcomes.end(),
                  [](const Outcome& a, const Outcome& b) { return a.number < b.number; });
        if (FILE* file = std::fopen(outcomesPath.c_str(), "w")) {
            for (const Outcome& outcome : tally.outcomes)
                std::fprintf(file, "%llu %c %s %s\n", static_cast<unsigned long long>(outcome.number), outcome.kind,
                             outcome.state.c_str(), outcome.fault.c_str());
            std::fclose(file);
        } else {
            reporter.Say("cannot write the outcomes to " + outcomesPath);
        }
    }
    if (slowestListed > 0) {
        std::vector<Outcome> slowest = tally.outcomes;
        const size_t listed = std::min(slowestListed, slowest.size());
        std::partial_sort(slowest.begin(), slowest.begin() + static_cast<std::ptrdiff_t>(listed), slowest.end(),
                          [](const Outcome& a, const Outcome& b) { return a.ms > b.ms; });
        std::string text = "slowest inputs:";
        for (size_t i = 0; i < listed; ++i) {
            char item[64];
            std::snprintf(item, sizeof(item), " %llu (%.0f ms)", static_cast<unsigned long long>(slowest[i].number),
                          slowest[i].ms);
            text += item;
        }
        reporter.Say(text);
    }
    std::printf("hostile %s: %llu loaded, %llu refused, %llu faults, %llu over 1000 ms\n", loader.name.c_str(),
                static_cast<unsigned long long>(tally.loaded), static_cast<unsigned long long>(tally.refused),
                static_cast<unsigned long long>(tally.faults), static_cast<unsigned long long>(tally.slow));
    std::printf("hostile %s: %llu inputs, %llu crashes, %llu hangs, slowest %.0f ms\n", loader.name.c_str(),
                static_cast<unsigned long long>(tally.inputs), static_cast<unsigned long long>(tally.crashes),
                static_cast<unsigned long long>(tally.hangs), tally.slowest);
    std::fflush(stdout);
    return tally.crashes || tally.hangs || tally.faults ? 1 : 0;
}

int Replay(const Loader& loader, uint64_t number, uint64_t times)
{
    InstallCrashReport();
    const std::vector<Seed> seeds = loader.makeSeeds();
    if (seeds.empty()) {
        std::printf("hostile %s: no seeds\n", loader.name.c_str());
        return 2;
    }
    const Input input = LoaderInput(loader, seeds, number);
    std::printf("hostile %s: %s\n", loader.name.c_str(), input.description.c_str());
    std::fflush(stdout);
    SetCurrent(input.description);
    bool faulted = false;
    // (loaded again and again, the input's times show what the machine's load adds to one)
    for (uint64_t time = 0; time < std::max<uint64_t>(times, 1); ++time) {
        g_loading = 1;
        const double started = Now();
        const Result result = LoadOne(loader, seeds[input.seed], input.bytes);
        const double ms = result.ms >= 0 ? result.ms : Now() - started;
        g_loading = 0;
        const char* kind = result.kind == Result::kLoaded ? "loaded" : result.kind == Result::kRefused ? "refused" : "fault";
        std::printf("hostile %s: %s in %.1f ms%s%s\n", loader.name.c_str(), kind, ms, result.fault.empty() ? "" : ": ",
                    result.fault.c_str());
        if (!result.state.empty())
            std::printf("hostile %s: state %016llx\n", loader.name.c_str(), Digest(result.state));
        std::fflush(stdout);
        faulted = faulted || result.kind == Result::kFault;
    }
    return faulted ? 1 : 0;
}

} // namespace

Input LoaderInput(const Loader& loader, const std::vector<Seed>& seeds, uint64_t number)
{
    return loader.makeInput ? loader.makeInput(seeds, number) : MakeInput(seeds, number);
}

// ---- test mode ----------------------------------------------------------------------------------

std::vector<Failure> RunInProcess(const Loader& loader, uint64_t first, uint64_t count, const RunOptions& given)
{
    const RunOptions options = Scaled(given);
    std::vector<Failure> failures;
    InstallCrashReport();
    Watchdog watchdog(options.hangMs);
    // Making the seeds saves live windows, which can hang as a load can: watched the same way.
    watchdog.Begin(loader.name + " seeds");
    const std::vector<Seed> seeds = loader.makeSeeds();
    watchdog.End();
    if (seeds.empty()) {
        failures.push_back({~0ull, loader.name, "no seeds could be made", 0});
        return failures;
    }
    uint64_t onlyFirst = 0, onlyLast = 0;
    const bool narrowed = OnlyNumbers(onlyFirst, onlyLast);
    // TARNWICK_HOSTILE_VERBOSE=1: one line per input on stderr, with its time and outcome.
    const bool verbose = ::GetEnvironmentVariableW(L"TARNWICK_HOSTILE_VERBOSE", nullptr, 0) > 0;
    for (uint64_t n = first; n < first + count; ++n) {
        if (narrowed && (n < onlyFirst || n > onlyLast))
            continue;
        const Input input = LoaderInput(loader, seeds, n);
        watchdog.Begin(loader.name + " " + input.description);
        const double started = Now();
        const Result result = LoadOne(loader, seeds[input.seed], input.bytes);
        const double ms = result.ms >= 0 ? result.ms : Now() - started;
        watchdog.End();
        if (verbose) {
            const char* kind = result.kind == Result::kLoaded ? "loaded" : result.kind == Result::kRefused ? "refused" : "fault";
            std::fprintf(stderr, "%7.1f ms %s %s%s%s\n", ms, kind, input.description.c_str(), result.fault.empty() ? "" : ": ",
                         result.fault.c_str());
        }
        if (result.kind == Result::kFault)
            failures.push_back({n, input.description, result.fault, ms});
    }
    return failures;
}

std::vector<Failure> RunCase(const std::string& name, const std::function<Result()>& load, const RunOptions& given)
{
    const RunOptions options = Scaled(given);
    std::vector<Failure> failures;
    InstallCrashReport();
    Watchdog watchdog(options.hangMs);
    watchdog.Begin("case '" + name + "'");
    const double started = Now();
    Result result;
    try {
        result = load();
    } catch (const std::exception& e) {
        result = Result::Fault(std::string("exception left the load: ") + e.what());
    } catch (...) {
        result = Result::Fault("exception left the load");
    }
    const double ms = result.ms >= 0 ? result.ms : Now() - started;
    watchdog.End();
    if (result.kind == Result::kFault)
        failures.push_back({0, "case '" + name + "'", result.fault, ms});
    return failures;
}

std::string Describe(const std::vector<Failure>& failures)
{
    std::string text;
    for (const Failure& failure : failures) {
        char ms[32];
        std::snprintf(ms, sizeof(ms), "%.0f ms", failure.ms);
        text += failure.description + "\n    -> " + failure.what + " (" + ms + ")\n";
    }
    if (!failures.empty())
        text += "(TARNWICK_HOSTILE_ONLY=<number> runs one input again, <first>-<last> a run of them)\n";
    return text;
}

// ---- bench mode ---------------------------------------------------------------------------------

int BenchMain(int argc, wchar_t** argv, const std::vector<Loader>& loaders)
{
    uint64_t inputs = 10000;
    DWORD hangMs = 10000;
    unsigned workers = DefaultWorkers();
    std::string only;
    size_t slowestListed = 0;
    std::string outcomesPath;
    for (int i = 1; i < argc; ++i) {
        const std::wstring argument = argv[i];
        // A worker's arguments are exactly what its supervisor wrote: the loader, its first input
        // and their count (and the test's --end-at-once); anything else is refused with a message.
        if (argument == L"--worker") {
            const int left = argc - i - 1;
            const bool endAtOnce = left == 4 && std::wstring(argv[i + 4]) == L"--end-at-once";
            const Loader* loader = left >= 1 ? FindLoader(loaders, Narrow(argv[i + 1])) : nullptr;
            uint64_t first = 0, count = 0;
            std::string wrong;
            if (left != 3 && !endAtOnce)
                wrong = "a worker takes a loader's name, its first input and their count (" + std::to_string(left) +
                        " arguments after --worker)";
            else if (!loader)
                wrong = "no loader is named '" + Narrow(argv[i + 1]) + "'";
            else if (!ParseNumber(argv[i + 2], first) || !ParseNumber(argv[i + 3], count) || count > UINT64_MAX - first)
                wrong = "the first input '" + Narrow(argv[i + 2]) + "' and the count '" + Narrow(argv[i + 3]) +
                        "' must be whole numbers whose sum fits";
            if (!wrong.empty()) {
                std::fprintf(stderr, "hostile: %s\n", wrong.c_str());
                std::fflush(stderr);
                return static_cast<int>(kWorkerBadArguments);
            }
            if (endAtOnce)
                return 3;
            return Worker(*loader, first, count);
        }
        if (argument == L"--replay" && i + 2 < argc) {
            const Loader* loader = FindLoader(loaders, Narrow(argv[i + 1]));
            uint64_t number = 0;
            uint64_t times = 1;
            if (!loader || !ParseNumber(argv[i + 2], number) || (i + 3 < argc && !ParseNumber(argv[i + 3], times))) {
                std::fprintf(stderr, "hostile: --replay takes a loader's name, an input's number and how many times to"
                                     " load it (once when left out)\n");
                return 2;
            }
            return Replay(*loader, number, times);
        }
        if (argument == L"--inputs" && i + 1 < argc)
            inputs = std::wcstoull(argv[++i], nullptr, 10);
        else if (argument == L"--hang-ms" && i + 1 < argc)
            hangMs = static_cast<DWORD>(std::wcstoul(argv[++i], nullptr, 10));
        else if (argument == L"--workers" && i + 1 < argc)
            workers = static_cast<unsigned>(std::wcstoul(argv[++i], nullptr, 10));
        else if (argument == L"--loader" && i + 1 < argc)
            only = Narrow(argv[++i]);
        else if (argument == L"--slowest" && i + 1 < argc)
            slowestListed = static_cast<size_t>(std::wcstoul(argv[++i], nullptr, 10));
        else if (argument == L"--outcomes" && i + 1 < argc)
            outcomesPath = Narrow(argv[++i]);
    }
    int status = 0;
    for (const Loader& loader : loaders) {
        if (!only.empty() && loader.name != only)
            continue;
        // (several loaders write files of their own)
        std::string path = outcomesPath;
        if (!path.empty() && only.empty() && loaders.size() > 1)
            path += "." + loader.name;
        if (Supervise(loader, inputs, hangMs, workers, slowestListed, path) != 0)
            status = 1;
    }
    return status;
}

// ---- text ---------------------------------------------------------------------------------------

std::string Utf8(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                             nullptr, nullptr);
    std::string out(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length, nullptr, nullptr);
    return out;
}

std::wstring Wide(const std::string& utf8)
{
    if (utf8.empty())
        return std::wstring();
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), length);
    return out;
}

} // namespace hostile
