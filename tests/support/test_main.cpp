// The main of every test program: prepares the process, then runs the tests inside a QApplication.
//
// The runtime, the forms and the library keep process-wide state (the one document, the default
// form instances, the printer in use, the options of the last control), exactly as the programs
// they stand in for do, and a test starts from a fresh process. Run whole, the program therefore
// runs each selected test in a child process of its own, one after the other, passes its output
// through and sums up at the end, so that running a test binary directly gives the same answers as
// ctest. `--in-process` (or a single selected test, or a listing) runs everything in this process.
#include "tests/support/TestEnvironment.h"

#include "platform/runtime/Locale.h"
#include "platform/runtime/OleDate.h"

#include <QApplication>
#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kChildMarker = "KESTRANE_TEST_CHILD";

// The runtime's own process state goes back to its start before every test: the user's locale, the
// real today and an empty home. (The library's document and windows cannot be put back in-process.)
class RuntimeReset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        testenv::freshHome();
        platform::runtime::resetUserLocale();
        platform::runtime::setTodayForTests(std::nullopt);
    }
};

int runInProcess(int argc, char** argv)
{
    testenv::prepareProcess();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new RuntimeReset);
    return RUN_ALL_TESTS();
}

// Runs this program again with `args`; its standard output goes to `captured` when given, else
// straight through (its standard error always does). The exit status as waitpid gives it, or -1 when it could not start.
int runChild(const std::vector<std::string>& args, std::string* captured)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int pipeFds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (captured) {
        if (pipe(pipeFds) != 0)
            return -1;
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    }
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (captured) {
        close(pipeFds[1]);
        char buffer[4096];
        for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
            if (n < 0)
                break;
            captured->append(buffer, size_t(n));
        }
        close(pipeFds[0]);
    }
    if (spawned != 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        ;
    return status;
}

// The full names of the selected tests, from gtest's own listing ("Suite." lines, then indented
// test names; comments after a "#" are dropped).
std::vector<std::string> selectedTests(std::vector<std::string> args)
{
    args.push_back("--gtest_list_tests");
    std::string listing;
    if (runChild(args, &listing) != 0)
        return {};
    std::vector<std::string> names;
    std::string suite;
    size_t at = 0;
    while (at < listing.size()) {
        size_t end = listing.find('\n', at);
        if (end == std::string::npos)
            end = listing.size();
        std::string line = listing.substr(at, end - at);
        at = end + 1;
        if (const size_t hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r'))
            line.pop_back();
        if (line.empty())
            continue;
        if (line[0] != ' ')
            suite = line;
        else
            names.push_back(suite + line.substr(line.find_first_not_of(' ')));
    }
    return names;
}

bool hasArgument(int argc, char** argv, const char* prefix)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    const bool inProcess = std::getenv(kChildMarker) || hasArgument(argc, argv, "--in-process")
                           || hasArgument(argc, argv, "--gtest_list_tests") || hasArgument(argc, argv, "--help")
                           || hasArgument(argc, argv, "--gtest_repeat");
    if (inProcess) {
        std::vector<char*> kept;
        for (int i = 0; i < argc; ++i)
            if (std::strcmp(argv[i], "--in-process") != 0)
                kept.push_back(argv[i]);
        int n = int(kept.size());
        kept.push_back(nullptr);
        return runInProcess(n, kept.data());
    }

    setenv(kChildMarker, "1", 1);
    std::vector<std::string> base(argv, argv + argc);
    std::vector<std::string> passOn;
    for (const std::string& a : base)
        if (a.rfind("--gtest_filter", 0) != 0)
            passOn.push_back(a);
    const std::vector<std::string> tests = selectedTests(base);
    if (tests.size() <= 1) {
        unsetenv(kChildMarker);
        return runInProcess(argc, argv);
    }

    std::vector<std::string> failed;
    for (const std::string& name : tests) {
        std::vector<std::string> args = passOn;
        args.push_back("--gtest_filter=" + name);
        // A passing test takes one line; a failing one shows all it printed.
        std::string output;
        const int status = runChild(args, &output);
        if (status == 0) {
            std::printf("[       OK ] %s\n", name.c_str());
        } else {
            failed.push_back(name);
            std::fwrite(output.data(), 1, output.size(), stdout);
            if (status < 0 || WIFSIGNALED(status))
                std::printf("[  CRASHED ] %s (%s)\n", name.c_str(),
                            status < 0 ? "not started" : strsignal(WTERMSIG(status)));
        }
        std::fflush(stdout);
    }
    std::printf("\n[==========] %zu tests ran, each in its own process.\n", tests.size());
    std::printf("[  PASSED  ] %zu tests.\n", tests.size() - failed.size());
    if (!failed.empty()) {
        std::printf("[  FAILED  ] %zu tests, listed below:\n", failed.size());
        for (const std::string& name : failed)
            std::printf("[  FAILED  ] %s\n", name.c_str());
    }
    std::fflush(stdout);
    return failed.empty() ? 0 : 1;
}
