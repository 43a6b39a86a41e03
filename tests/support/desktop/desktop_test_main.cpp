// The GoogleTest main of the desktop tests. Started outside the test desktop, the program
// starts itself again inside a desktop of its own, in a D-Bus session of its own:
//   dbus-run-session -- bazvin-test-desktop [--no-tray] -- <this program> <its arguments>
// CTest runs one test case per start, so no two cases share a display, a window manager or
// a bus. Test suites whose name ends in "WithoutTray" get a desktop without a notification
// area. Listing the tests needs no desktop.

#include <gtest/gtest.h>
#include <QApplication>
#include <QByteArray>
#include <string>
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

int startInDesktop(int argc, char** argv)
{
    std::vector<char*> command = {const_cast<char*>("dbus-run-session"), const_cast<char*>("--"),
                                  const_cast<char*>(BAZVIN_TEST_DESKTOP_LAUNCHER)};
    if (wantsNoTray(argc, argv))
        command.push_back(const_cast<char*>("--no-tray"));
    command.push_back(const_cast<char*>("--"));
    command.push_back(argv[0]);
    for (int i = 1; i < argc; ++i)
        command.push_back(argv[i]);
    command.push_back(nullptr);
    execvp(command[0], command.data());
    perror("dbus-run-session");
    return 127;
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
