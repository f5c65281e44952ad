#pragma once
// Drives real rovanta-cloud processes from tests and the load benchmark: temporary directories,
// a child server on a free loopback port, a throwaway PostgreSQL cluster and a small HTTP client.
// Header-only so that bench/cloud_load.cpp can share it.
#include <curl/curl.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace rov::cloudtest {

using Json = nlohmann::json;
namespace fs = std::filesystem;

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

class TempDir {
  public:
    explicit TempDir(const std::string& prefix = "rovanta-cloud") {
        std::string tmpl = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// In a child before exec: nothing but stdin, stdout and stderr goes on. An inherited copy of a
// client socket would keep that connection open after the parent closed it.
inline void CloseInheritedFds() {
    close_range(3, ~0U, 0);
}

// Runs argv (no shell), waits for it, returns its exit status (-1 when it could not run).
inline int RunCommand(const std::vector<std::string>& argv, const std::string& logPath) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        int fd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        CloseInheritedFds();
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// ---------------------------------------------------------------------------------------------
// HTTP over libcurl. One client per thread; it keeps its connection alive between requests.

struct Reply {
    long status = 0;  // 0: transport failure
    std::string body;
    std::string headers;
    std::string error;

    Json json() const { return Json::parse(body, nullptr, false); }
    std::string Error() const {
        Json j = json();
        return (j.is_object() && j.contains("error") && j["error"].is_string())
                   ? j["error"].get<std::string>()
                   : "";
    }
    bool HasHeader(const std::string& line) const { return headers.find(line) != std::string::npos; }
};

class Http {
  public:
    Http() : curl_(curl_easy_init()) {}
    ~Http() { curl_easy_cleanup(curl_); }
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    // `path` is sent exactly as given (no dot-segment clean-up), so traversal attempts reach the server.
    Reply Send(const std::string& method, const std::string& url, const std::string* body,
               const std::vector<std::string>& headers) {
        Reply r;
        curl_easy_reset(curl_);
        curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl_, CURLOPT_PATH_AS_IS, 1L);
        curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, 30000L);
        curl_easy_setopt(curl_, CURLOPT_CUSTOMREQUEST, method.c_str());
        if (body) {
            curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body->data());
            curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
        }
        curl_slist* list = nullptr;
        list = curl_slist_append(list, "Expect:");
        for (const auto& h : headers) list = curl_slist_append(list, h.c_str());
        curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, list);
        curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &Http::Append);
        curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &r.body);
        curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, &Http::Append);
        curl_easy_setopt(curl_, CURLOPT_HEADERDATA, &r.headers);
        CURLcode rc = curl_easy_perform(curl_);
        curl_slist_free_all(list);
        if (rc != CURLE_OK) {
            r.error = curl_easy_strerror(rc);
            return r;
        }
        curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &r.status);
        return r;
    }

    // Drops the kept-alive connection (a server waits for open connections when it stops).
    void Disconnect() {
        curl_easy_cleanup(curl_);
        curl_ = curl_easy_init();
    }

    static std::vector<std::string> Auth(const std::string& token) {
        return token.empty() ? std::vector<std::string>{}
                             : std::vector<std::string>{"Authorization: Bearer " + token};
    }

    Reply Get(const std::string& url, const std::string& token = "") {
        return Send("GET", url, nullptr, Auth(token));
    }
    Reply Put(const std::string& url, const std::string& body, const std::string& token = "",
              const std::string& type = "application/json") {
        auto h = Auth(token);
        h.push_back("Content-Type: " + type);
        return Send("PUT", url, &body, h);
    }
    Reply Post(const std::string& url, const std::string& body, const std::string& token = "") {
        auto h = Auth(token);
        h.push_back("Content-Type: application/json");
        return Send("POST", url, &body, h);
    }

  private:
    static size_t Append(char* data, size_t size, size_t n, void* out) {
        static_cast<std::string*>(out)->append(data, size * n);
        return size * n;
    }
    CURL* curl_;
};

// ---------------------------------------------------------------------------------------------
// A rovanta-cloud child process.

class ServerProcess {
  public:
    ServerProcess() = default;
    ~ServerProcess() { Stop(); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts `binary args...` and waits for its "listening on HOST:PORT" line. Standard error goes
    // to `logPath`. On failure returns false with the reason (and the log) in `error`.
    bool Start(const std::string& binary, const std::vector<std::string>& args, const std::string& logPath,
               std::string& error) {
        logPath_ = logPath;
        int out[2];
        if (pipe(out) != 0) {
            error = "pipe failed";
            return false;
        }
        std::vector<std::string> argv{binary};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargs;
        for (auto& a : argv) cargs.push_back(a.data());
        cargs.push_back(nullptr);
        pid_t parent = getpid();
        pid_ = fork();
        if (pid_ < 0) {
            error = "fork failed";
            return false;
        }
        if (pid_ == 0) {
            // The server must not outlive a test process that crashed.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(1);
            int fd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (fd >= 0) dup2(fd, 2);
            dup2(out[1], 1);
            CloseInheritedFds();
            execv(cargs[0], cargs.data());
            _exit(127);
        }
        close(out[1]);
        std::string line;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        bool done = false;
        while (!done && std::chrono::steady_clock::now() < deadline) {
            pollfd p{out[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char c;
            ssize_t n = read(out[0], &c, 1);
            if (n <= 0) break;
            if (c == '\n') {
                done = true;
            } else {
                line.push_back(c);
            }
        }
        close(out[0]);
        const std::string prefix = "listening on ";
        if (!done || line.rfind(prefix, 0) != 0) {
            exitStatus_ = Wait(std::chrono::seconds(5));
            error = "server did not start (first line '" + line + "', exit " + std::to_string(exitStatus_) +
                    "): " + ReadFile(logPath);
            return false;
        }
        hostPort_ = line.substr(prefix.size());
        url_ = "http://" + hostPort_;
        return true;
    }

    // SIGTERM, then waits for the exit; returns the exit status (-1 if it had to be killed or died
    // of a signal).
    int Stop(int sig = SIGTERM) {
        if (pid_ <= 0) return exitStatus_;
        kill(pid_, sig);
        exitStatus_ = Wait(std::chrono::seconds(20));
        return exitStatus_;
    }

    bool Running() const { return pid_ > 0; }
    const std::string& url() const { return url_; }
    const std::string& hostPort() const { return hostPort_; }
    std::string Log() const { return ReadFile(logPath_); }

  private:
    int Wait(std::chrono::seconds limit) {
        if (pid_ <= 0) return exitStatus_;
        auto deadline = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (true) {
            pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_) break;
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                pid_ = -1;
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t pid_ = -1;
    int exitStatus_ = -1;
    std::string logPath_;
    std::string hostPort_;
    std::string url_;
};

// ---------------------------------------------------------------------------------------------
// A throwaway PostgreSQL cluster on a private socket directory, made by
// tests/support/pg-cluster.sh (the e2e scripts use the same). As root the cluster runs as the
// postgres user (the server refuses to run as root); otherwise as the current user.

class PgCluster {
  public:
    // The directory holding initdb and pg_ctl, or empty when PostgreSQL is not installed.
    static std::string BinDir() {
        std::error_code ec;
        std::string best;
        for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec)) {
            fs::path bin = e.path() / "bin";
            if (fs::exists(bin / "initdb") && fs::exists(bin / "pg_ctl") && bin.string() > best)
                best = bin.string();
        }
        if (!best.empty()) return best;
        for (const char* dir : {"/usr/bin", "/usr/local/bin", "/usr/local/pgsql/bin"}) {
            if (fs::exists(fs::path(dir) / "initdb") && fs::exists(fs::path(dir) / "pg_ctl")) return dir;
        }
        return {};
    }

    ~PgCluster() { Stop(); }

    // `durable`: keep fsync on (for measurements); tests run without it.
    bool Start(std::string& error, bool durable = false) {
        if (BinDir().empty()) {
            error = "PostgreSQL binaries (initdb, pg_ctl) not found";
            return false;
        }
        dir_ = std::make_unique<TempDir>("rovanta-pg");
        port_ = 20000 + static_cast<int>(getpid() % 30000);
        std::vector<std::string> args = {"start", dir_->path(), std::to_string(port_), "300"};
        if (durable) args.push_back("durable");
        if (!Script(args)) {
            error = ReadFile(*dir_ / "pg-commands.log");
            return false;
        }
        running_ = true;
        sock_ = *dir_ / "sock";
        return true;
    }

    // Creates a database and returns its libpq conninfo.
    std::string CreateDatabase(const std::string& name, std::string& error) {
        if (!Script({"createdb", dir_->path(), std::to_string(port_), name})) {
            error = "createdb failed: " + ReadFile(*dir_ / "pg-commands.log");
            return {};
        }
        return Conninfo(name);
    }

    // Stops and starts the cluster with the same settings; open client connections are cut.
    bool Restart() { return Script({"restart", dir_->path()}); }

    std::string Conninfo(const std::string& db) const {
        return "host=" + sock_ + " port=" + std::to_string(port_) + " user=postgres dbname=" + db;
    }

    void Stop() {
        if (running_) {
            Script({"stop", dir_->path()});
            running_ = false;
        }
        dir_.reset();
    }

  private:
    bool Script(std::vector<std::string> args) {
        args.insert(args.begin(), {"bash", std::string(ROVANTA_SOURCE_DIR) + "/tests/support/pg-cluster.sh"});
        return RunCommand(args, *dir_ / "pg-commands.log") == 0;
    }

    std::unique_ptr<TempDir> dir_;
    std::string sock_;
    int port_ = 0;
    bool running_ = false;
};

// ---------------------------------------------------------------------------------------------
// Accounts as the game makes them: register, game-services sign-in, cloud sign-in.

struct Player {
    std::string accountId;
    std::string secret;
    std::string displayName;
    std::string playerToken;  // game-services session
    std::string userId;       // cloud user id
    std::string idToken;      // cloud token
};

// Fills `p` or returns the failing step's reply text.
inline std::string SignUp(Http& http, const std::string& url, const std::string& name, Player& p) {
    Json reg = Json::object();
    if (!name.empty()) reg["displayName"] = name;
    Reply r = http.Post(url + "/games/register", reg.dump());
    if (r.status != 200) return "register: " + std::to_string(r.status) + " " + r.body;
    Json j = r.json();
    p.accountId = j.value("accountId", "");
    p.secret = j.value("secret", "");
    p.displayName = j.value("displayName", "");
    r = http.Post(url + "/games/signin", Json{{"accountId", p.accountId}, {"secret", p.secret}}.dump());
    if (r.status != 200) return "games sign-in: " + std::to_string(r.status) + " " + r.body;
    j = r.json();
    p.playerToken = j.value("playerToken", "");
    r = http.Post(url + "/auth/signin", Json{{"serverAuthCode", j.value("serverAuthCode", "")}}.dump());
    if (r.status != 200) return "cloud sign-in: " + std::to_string(r.status) + " " + r.body;
    j = r.json();
    p.userId = j.value("userId", "");
    p.idToken = j.value("idToken", "");
    return {};
}

}  // namespace rov::cloudtest
