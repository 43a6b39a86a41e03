// The GoogleTest main of the desktop tests. Started outside the test desktop, the program
// starts itself again inside a desktop of its own, in a D-Bus session and XDG folders (and
// program folder) of its own, which it removes afterwards:
//   dbus-run-session -- bazvin-test-desktop [--no-tray] -- <this program> <its arguments>
// CTest runs one test case per start, so no two cases share a display, a window manager, a
// bus or a folder. Test suites whose name ends in "WithoutTray" get a desktop without a
// notification area. Listing the tests needs no desktop.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <QApplication>
#include <QByteArray>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

bool listsOnly(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--gtest_list_tests")
            return true;
    return false;
}

// Without a notification area when every test the filter names is of a "...WithoutTray" suite.
bool wantsNoTray(int argc, char** argv)
{
    const std::string flag = "--gtest_filter=";
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind(flag, 0) != 0)
            continue;
        std::string filter = argument.substr(flag.size()) + ':';
        bool any = false;
        for (size_t start = 0, end; (end = filter.find(':', start)) != std::string::npos;
             start = end + 1) {
            const std::string pattern = filter.substr(start, end - start);
            const std::string suite = pattern.substr(0, pattern.find('.'));
            const std::string suffix = "WithoutTray";
            if (suite.size() < suffix.size() ||
                suite.compare(suite.size() - suffix.size(), suffix.size(), suffix) != 0)
                return false;
            any = true;
        }
        return any;
    }
    return false;
}

// Folders of the run's own, as the other tests get them from scripts/test.sh: the session
// bus reads its activation files from this XDG_DATA_HOME.
std::string makeFolders()
{
    std::string root = (qEnvironmentVariableIsEmpty("TMPDIR") ? std::string("/tmp")
                                                              : qgetenv("TMPDIR").toStdString()) +
                       "/bazvin-desktop-XXXXXX";
    if (!mkdtemp(root.data()))
        return {};
    const std::pair<const char*, const char*> folders[] = {
        {"XDG_DATA_HOME", "data"},   {"XDG_CONFIG_HOME", "config"},  {"XDG_CACHE_HOME", "cache"},
        {"XDG_STATE_HOME", "state"}, {"XDG_RUNTIME_DIR", "runtime"}, {"BAZVIN_HOME", "home"},
    };
    for (const auto& [variable, name] : folders) {
        const std::string path = root + '/' + name;
        std::filesystem::create_directory(path);
        setenv(variable, path.c_str(), 1);
    }
    std::filesystem::permissions(root + "/runtime", std::filesystem::perms::owner_all);
    return root;
}

int startInDesktop(int argc, char** argv)
{
    std::vector<char*> command = {const_cast<char*>("dbus-run-session"), const_cast<char*>("--"),
                                  const_cast<char*>(BAZVIN_TEST_DESKTOP_LAUNCHER)};
    if (wantsNoTray(argc, argv))
        command.push_back(const_cast<char*>("--no-tray"));
    command.push_back(const_cast<char*>("--"));
    for (int i = 0; i < argc; ++i)
        command.push_back(argv[i]);
    command.push_back(nullptr);

    const std::string folders = makeFolders();
    if (folders.empty()) {
        perror("bazvin-desktop folders");
        return 127;
    }
    const pid_t child = fork();
    if (child == 0) {
        execvp(command[0], command.data());
        perror("dbus-run-session");
        _exit(127);
    }
    int status = 0;
    while (child > 0 && waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    std::error_code ignored;
    std::filesystem::remove_all(folders, ignored);
    if (child < 0)
        return 127;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

int main(int argc, char** argv)
{
    if (listsOnly(argc, argv)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else if (qEnvironmentVariableIsEmpty("BAZVIN_TEST_DESKTOP")) {
        return startInDesktop(argc, argv);
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
