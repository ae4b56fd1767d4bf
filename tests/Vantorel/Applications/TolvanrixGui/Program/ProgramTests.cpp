// Runs the built desktop program without a display, on temporary data folders, and ends it the way a
// session manager does.
#include "support/TemporaryFolder.h"

#include <QImage>
#include <QProcess>
#include <QSize>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace
{
    // The program is built next to the tests' folder of the build tree.
    std::filesystem::path ProgramPath()
    {
        // /proc/self/exe is the running test binary, so build/tests/Runner gives build/Vantorel;
        // this relies on Linux's /proc.
        const auto testProgram = std::filesystem::read_symlink("/proc/self/exe");
        return testProgram.parent_path().parent_path() / "Vantorel";
    }

    // A missing or unreadable file gives an empty string rather than an exception, so the finds
    // and counts that follow fail instead.
    std::string ReadFile(const std::filesystem::path& path)
    {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // Matches the end of each line, so a log line with a prefix before "[info] Stopped" still
    // counts. For example, "x [info] Stopped\n[info] Stopped" gives 2. A line that still holds a
    // carriage return does not match, because getline removes only the newline.
    int CountLinesEndingWith(const std::string& text, const std::string& ending)
    {
        int count = 0;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
        {
            // The length test comes first, so line.size() - ending.size() cannot wrap around for a
            // line shorter than the ending.
            if (line.size() >= ending.size() && line.compare(line.size() - ending.size(), ending.size(), ending) == 0)
                ++count;
        }
        return count;
    }

    // Each test gets a fresh temporary root with separate user and machine configuration folders.
    // It also gets a QProcess set up to run the built program against them, and keeps the standard
    // output gathered so far.
    class DesktopProgramTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            program = ProgramPath();
            // A missing binary skips the test instead of failing it.
            if (!std::filesystem::exists(program))
                GTEST_SKIP() << "the program is not built: " << program;
            std::filesystem::create_directories(userFolder);
            std::filesystem::create_directories(machineFolder);

            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            // Pointing both XDG variables into the temporary root keeps the program away from the
            // real user's and machine's settings. DataFolder expects the per-user files under
            // XDG_CONFIG_HOME.
            environment.insert("XDG_CONFIG_HOME", QString::fromStdString(userFolder.string()));
            environment.insert("XDG_CONFIG_DIRS", QString::fromStdString(machineFolder.string()));
            // offscreen lets the program make its window without a display server.
            environment.insert("QT_QPA_PLATFORM", "offscreen");
            // The offscreen platform has no OpenGL; Qt Quick draws in software there.
            environment.insert("QT_QUICK_BACKEND", "software");
            process.setProcessEnvironment(environment);
            process.setProgram(QString::fromStdString(program.string()));
        }

        void TearDown() override
        {
            // Kills a program left running by a failed assertion, and waits so that it has ended
            // before the test's folders go away.
            if (process.state() != QProcess::NotRunning)
            {
                process.kill();
                process.waitForFinished(10000);
            }
        }

        // Waits, within the bound, until the program's standard output holds the text.
        bool WaitForOutput(const std::string& text, std::chrono::seconds limit)
        {
            // Output accumulates in output across calls, so text printed before an earlier wait
            // still counts. Each round waits at most 100 ms for data. A program that has ended
            // returns false once its last output has been checked.
            const auto deadline = std::chrono::steady_clock::now() + limit;
            while (std::chrono::steady_clock::now() < deadline)
            {
                process.waitForReadyRead(100);
                output += process.readAllStandardOutput().toStdString();
                if (output.find(text) != std::string::npos)
                    return true;
                if (process.state() == QProcess::NotRunning)
                    return false;
            }
            return false;
        }

        std::filesystem::path DataFolder() const { return userFolder / "Pemvara" / "Vantorel"; }

        // root must come before userFolder and machineFolder, whose initializers read its path.
        TestSupport::TemporaryFolder root;
        std::filesystem::path userFolder = root.Path() / "user";
        std::filesystem::path machineFolder = root.Path() / "machine";
        std::filesystem::path program;
        QProcess process;
        // Reading takes output out of the process, so everything read is appended here for later
        // checks and failure messages.
        std::string output;
    };

    // terminate sends SIGTERM, as a session manager does. NormalExit with code 0 shows that the
    // program handled the signal and quit by itself.
    TEST_F(DesktopProgramTests, StartsShowsItsWindowAndStopsCleanlyOnATerminationSignal)
    {
        process.start();
        ASSERT_TRUE(process.waitForStarted(10000));
        ASSERT_TRUE(WaitForOutput("[info] Starting", std::chrono::seconds(60))) << output;
        // Long enough for the initial load and a few status polls.
        std::this_thread::sleep_for(std::chrono::seconds(2));

        process.terminate();
        ASSERT_TRUE(process.waitForFinished(60000));
        // Picks up what was written between the last wait and the end, for the failure messages.
        output += process.readAllStandardOutput().toStdString();
        const std::string errors = process.readAllStandardError().toStdString();

        EXPECT_EQ(QProcess::NormalExit, process.exitStatus());
        EXPECT_EQ(0, process.exitCode()) << output << errors;
        const std::string log = ReadFile(DataFolder() / "vantorel.log.txt");
        // Exactly one of each: one start and one stop, with no repeat during quitting.
        EXPECT_EQ(1, CountLinesEndingWith(log, "[info] Starting")) << log;
        EXPECT_EQ(1, CountLinesEndingWith(log, "[info] Stopped")) << log;
        // A missing line makes find give npos, the largest value. So this order check catches a
        // missing Starting but not a missing Stopped, which the count above catches.
        EXPECT_LT(log.find("[info] Starting"), log.find("[info] Stopped"));
        EXPECT_EQ(std::string::npos, log.find("Failure while quitting")) << log;
        // The quit handler saved the settings and the program kept its identity.
        EXPECT_TRUE(std::filesystem::exists(DataFolder() / "vantorel.settings"));
        EXPECT_TRUE(std::filesystem::exists(DataFolder() / "tolvanrix.applicationID"));
        // The main window's own files loaded without QML errors.
        for (const char* file : {"qrc:/Views/MainWindow.qml", "qrc:/Styles/", "qrc:/Controls/", "qrc:/Views/Utilities/"})
            EXPECT_EQ(std::string::npos, errors.find(file)) << errors;
    }

    // Starts with a settings file that chooses French. After a normal stop, the file the quit
    // handler wrote must still name fr.
    TEST_F(DesktopProgramTests, AStoredLanguageIsKeptAcrossARun)
    {
        std::filesystem::create_directories(DataFolder());
        {
            std::ofstream settings(DataFolder() / "vantorel.settings");
            // The inner block closes the stream, so the file is complete before the program
            // starts.
            settings << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<data version=\"1.0\"><settings><general languageCode=\"fr\"/><bookmarks/></settings></data>\n";
        }

        process.start();
        ASSERT_TRUE(process.waitForStarted(10000));
        ASSERT_TRUE(WaitForOutput("[info] Starting", std::chrono::seconds(60))) << output;
        process.terminate();
        ASSERT_TRUE(process.waitForFinished(60000));

        EXPECT_EQ(0, process.exitCode());
        EXPECT_NE(std::string::npos, ReadFile(DataFolder() / "vantorel.settings").find("languageCode=\"fr\""));
    }

    // A regular file at the XDG_CONFIG_HOME path makes the data folder impossible to create. The
    // program must report it on standard error and exit with code 1 by itself, as NormalExit
    // shows, rather than crash.
    TEST_F(DesktopProgramTests, WithoutAPlaceForItsLogTheProgramEndsWithExitCodeOne)
    {
        // The per-user data folder cannot be made below a regular file.
        std::filesystem::remove_all(userFolder);
        // The temporary stream creates the file and closes it at the end of the statement.
        std::ofstream(userFolder) << "not a folder";

        process.start();
        // No terminate here: the program has to end on its own within the minute.
        ASSERT_TRUE(process.waitForFinished(60000));

        EXPECT_EQ(QProcess::NormalExit, process.exitStatus());
        EXPECT_EQ(1, process.exitCode());
        EXPECT_NE(std::string::npos, process.readAllStandardError().toStdString().find("Cannot set up the log: "));
    }

    // Installed, the program brings the desktop entry that starts it and the icon the entry names, in
    // the sizes a desktop looks it up in.
    TEST_F(DesktopProgramTests, InstallingTheProgramInstallsItsDesktopEntryAndIcon)
    {
        // The program's folder is the build folder, and its cmake_install.cmake holds the install
        // rules.
        const std::filesystem::path build = program.parent_path();
        if (!std::filesystem::exists(build / "cmake_install.cmake"))
            GTEST_SKIP() << "no install script in " << build;
        const std::filesystem::path prefix = root.Path() / "prefix";
        QProcess install;
        // Installs only the desktop component into a prefix under the temporary root, so nothing
        // reaches the system.
        install.start("cmake", {"--install", QString::fromStdString(build.string()), "--component", "desktop",
                                "--prefix", QString::fromStdString(prefix.string())});
        ASSERT_TRUE(install.waitForFinished(120000));
        ASSERT_EQ(0, install.exitCode()) << install.readAllStandardError().toStdString();

        EXPECT_TRUE(std::filesystem::exists(prefix / "bin" / "Vantorel"));
        const std::string entry = ReadFile(prefix / "share" / "applications" / "vantorel.desktop");
        ASSERT_FALSE(entry.empty());
        // Position 0 means the entry starts with the group header.
        EXPECT_EQ(0u, entry.find("[Desktop Entry]\n")) << entry;
        // Each key must occur on exactly one line.
        for (const char* line : {"Type=Application", "Name=Vantorel", "Exec=Vantorel", "Icon=vantorel", "Terminal=false"})
            EXPECT_EQ(1, CountLinesEndingWith(entry, line)) << line << "\n" << entry;
        // A QImage of a missing file is null with size 0x0, so a missing icon fails the size
        // check. For 24, the path is share/icons/hicolor/24x24/apps/vantorel.png.
        for (int size : {16, 24, 32, 48})
        {
            const std::string sized = std::to_string(size) + "x" + std::to_string(size);
            const QImage icon(QString::fromStdString(
                (prefix / "share" / "icons" / "hicolor" / sized / "apps" / "vantorel.png").string()));
            EXPECT_EQ(QSize(size, size), icon.size()) << sized;
        }
    }
}
