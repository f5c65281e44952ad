// rovanta-cloud: the game's cloud backend. Its command line: options.cpp (`rovanta-cloud --help`).
// The first line on standard output is always "listening on HOST:PORT".
#include <httplib.h>

#include <sys/socket.h>
#include <atomic>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "config.h"
#include "front.h"
#include "limits.h"  // NOLINT(modernize-deprecated-headers): the server's own limits.h
#include "options.h"
#include "service.h"
#include "storage.h"

namespace {

int Fail(const std::string& message, int code = 2) {
    std::fprintf(stderr, "rovanta-cloud: %s\n", message.c_str());
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace rov::cloud;
    const ParsedOptions parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) return Fail(parsed.error + "\n" + Usage());
    if (parsed.options.help) {
        std::fputs(Usage().c_str(), stdout);
        return 0;
    }
    const Options& opt = parsed.options;

    Config config;
    if (!opt.configPath.empty()) {
        std::string error;
        auto loaded = LoadConfig(opt.configPath, error);
        if (!loaded) return Fail(error);
        config = std::move(*loaded);
    }

    // Signals are taken by sigwait below; block them before any thread starts so that none of
    // the request threads receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<Storage> storage;
    try {
        storage = OpenStorage(opt.db, static_cast<std::size_t>(config.workerThreads));
    } catch (const std::exception& e) {
        return Fail(e.what());
    }

    CloudService service(config, *storage);
    FrontLimits front;
    front.requestMillis = config.requestMillis;
    front.keepAliveMillis = config.keepAliveMillis;
    front.maxHeadBytes = static_cast<std::size_t>(config.maxHeaderBytes);
    front.maxHeaders = static_cast<std::size_t>(config.maxHeaderCount);
    front.maxConnections = config.maxConnections;
    front.maxConnectionsPerAddress = config.maxConnectionsPerAddress;
    front.handlerSlots = config.workerThreads;
    front.trustedProxies = config.trustedProxies;
    FrontServer server(front, &CloudService::BodyLimit);
    server.set_payload_max_length(limits::kMaxPayloadBytes);
    // Replies go out as header and body writes; without this each costs a delayed-ACK wait.
    server.set_tcp_nodelay(true);
    // The library's default adds SO_REUSEPORT, which would let a second server bind the same port
    // and silently share its traffic; a taken port must be an error.
    server.set_socket_options([](int sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    service.Install(server);

    int port = opt.port;
    if (port == 0) {
        port = server.bind_to_any_port(opt.host);
        if (port <= 0) return Fail(fmt::format("cannot listen on {}:0", opt.host));
    } else if (!server.bind_to_port(opt.host, port)) {
        return Fail(fmt::format("cannot listen on {}:{}", opt.host, port));
    }
    server.WidenBacklog(1024);
    const bool v6 = opt.host.find(':') != std::string::npos;
    std::printf("listening on %s%s%s:%d\n", v6 ? "[" : "", opt.host.c_str(), v6 ? "]" : "", port);
    std::fflush(stdout);

    std::atomic<bool> listenEnded{false};
    std::thread listener([&] {
        server.listen_after_bind();
        listenEnded = true;
    });

    int code = 0;
    const timespec tick{0, 200 * 1000 * 1000};
    while (true) {
        int sig = sigtimedwait(&stopSignals, nullptr, &tick);
        if (sig == SIGTERM || sig == SIGINT) {
            LogLine(fmt::format("signal {}: stopping", sig));
            break;
        }
        if (listenEnded) {
            LogLine("listener stopped unexpectedly");
            code = 1;
            break;
        }
    }
    server.stop();
    listener.join();
    storage.reset();
    return code;
}
