// The data folder must be usable before anything starts: every way it is not ends in one line
// naming the folder and exit 1, never in an abort. Runs the real executable as an unprivileged
// user (as root the test drops to "nobody", for whom root's private folders are out of reach).
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct GameRun {
    int exitCode = -1;
    bool signalled = false;
    std::string err;
};

GameRun StartGame(const std::string& dataDir, uid_t uid, gid_t gid) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], 2);
        close(pipeFds[0]);
        if (getuid() == 0 && (setgid(gid) != 0 || setuid(uid) != 0)) _exit(120);
        const std::string game = std::string(ROVANTA_BINARY_DIR) + "/rovanta";
        execl(game.c_str(), game.c_str(), "--headless", "--seconds", "0.05", "--data-dir", dataDir.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    GameRun r;
    char buf[4096];
    for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;)
        r.err.append(buf, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.signalled = WIFSIGNALED(status);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(DataDirectory, UnusableFoldersEndWithOneLineAndExit1) {
    const fs::path base = fs::temp_directory_path() / ("rovanta-datadir-" + std::to_string(getpid()));
    fs::remove_all(base);
    fs::create_directories(base);
    const bool root = getuid() == 0;
    const passwd* nobody = getpwnam("nobody");
    if (root && !nobody) GTEST_SKIP() << "running as root without a \"nobody\" user to drop to";
    const uid_t uid = root ? nobody->pw_uid : getuid();
    const gid_t gid = root ? nobody->pw_gid : getgid();
    // The base must be enterable by the unprivileged user; the cases below are not.
    chmod(base.c_str(), 0755);

    // Another user's home: a folder we may not enter, with the data folder below it.
    const fs::path locked = base / "locked";
    fs::create_directories(locked / "home" / "rovanta");
    chmod(locked.c_str(), root ? 0700 : 0000);
    // A folder we may enter but not write.
    const fs::path readOnly = base / "readonly";
    fs::create_directories(readOnly);
    chmod(readOnly.c_str(), 0555);
    // A file where the folder should be.
    const fs::path file = base / "file";
    std::ofstream(file) << "x";
    chmod(file.c_str(), 0644);

    struct Case {
        const char* name;
        fs::path dir;
        const char* says;
    };
    const Case cases[] = {
        {"below a folder that cannot be entered", locked / "home" / "rovanta",
         "rovanta: cannot create data directory"},
        {"new folder below that one", locked / "new" / "deeper", "rovanta: cannot create data directory"},
        {"not writable", readOnly, "is not writable"},
        {"new folder in a read-only one", readOnly / "sub", "rovanta: cannot create data directory"},
        {"a file in the way", file, "rovanta: cannot create data directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameRun r = StartGame(c.dir.string(), uid, gid);
        EXPECT_FALSE(r.signalled) << r.err;
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.dir.string()), std::string::npos) << "names the folder: " << r.err;
        EXPECT_EQ(r.err.find("terminate"), std::string::npos) << r.err;
    }
    chmod(locked.c_str(), 0700);
    chmod(readOnly.c_str(), 0755);
    fs::remove_all(base);
}

}  // namespace
