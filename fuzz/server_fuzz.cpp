// libFuzzer target for the backend's request handling: each input is one request as it arrives
// on a connection. It goes through the head checks, and when they pass, through every route of a
// server running in this process on a scratch SQLite file. Two players exist; "{A}" / "{B}" in the
// input become their user ids and "{TA}" their cloud token, so the access rules are reached.
// Nothing may crash or answer 5xx, and player A must never read or write outside A's own places.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "server/config.h"
#include "server/front.h"
#include "server/service.h"
#include "server/storage.h"

namespace {

using rov::cloud::FrontServer;

struct World {
    std::unique_ptr<rov::cloud::Storage> storage;
    std::unique_ptr<rov::cloud::CloudService> service;
    std::unique_ptr<FrontServer> server;
    std::string a, b, tokenA;
};

std::string Post(FrontServer& s, const std::string& path, const std::string& body) {
    std::string req = "POST " + path +
                      " HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " +
                      std::to_string(body.size()) + "\r\n\r\n" + body;
    std::string reply = s.ProcessBuffered(req, "127.0.0.1");
    auto at = reply.find("\r\n\r\n");
    return at == std::string::npos ? std::string() : reply.substr(at + 4);
}

// Registers and signs in; returns {userId, idToken}.
std::pair<std::string, std::string> SignUp(FrontServer& s) {
    auto reg = nlohmann::json::parse(Post(s, "/games/register", "{}"));
    auto games = nlohmann::json::parse(
        Post(s, "/games/signin",
             nlohmann::json{{"accountId", reg["accountId"]}, {"secret", reg["secret"]}}.dump()));
    auto cloud = nlohmann::json::parse(
        Post(s, "/auth/signin", nlohmann::json{{"serverAuthCode", games["serverAuthCode"]}}.dump()));
    return {cloud["userId"].get<std::string>(), cloud["idToken"].get<std::string>()};
}

World& Get() {
    static World* w = [] {
        rov::cloud::SetLogQuiet(true);
        auto* world = new World;
        // A scratch folder of this run, removed at exit (run.sh starts the fuzzer in the checkout).
        static const auto dir =
            std::filesystem::absolute("build/fuzz/server-scratch-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        });
        world->storage = rov::cloud::OpenSqliteStorage((dir / "cloud.sqlite").string(), 4);
        rov::cloud::Config config;
        config.registrationsPerAddress = 0;
        config.operatorToken = "fuzz-operator-token-0123456789";
        world->service = std::make_unique<rov::cloud::CloudService>(config, *world->storage);
        rov::cloud::FrontLimits limits;
        limits.handlerSlots = 4;
        world->server = std::make_unique<FrontServer>(limits, &rov::cloud::CloudService::BodyLimit);
        world->service->Install(*world->server);
        auto [a, tokenA] = SignUp(*world->server);
        auto [b, tokenB] = SignUp(*world->server);
        (void)tokenB;
        world->a = a;
        world->b = b;
        world->tokenA = tokenA;
        return world;
    }();
    return *w;
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
        s.replace(at, from.size(), to);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& w = Get();
    std::string input(reinterpret_cast<const char*>(data), size);
    ReplaceAll(input, "{TA}", w.tokenA);
    ReplaceAll(input, "{A}", w.a);
    ReplaceAll(input, "{B}", w.b);
    const auto end = input.find("\r\n\r\n");
    if (end == std::string::npos) return 0;
    const std::string head = input.substr(0, end + 4);
    auto check = rov::cloud::CheckHead(head, w.server->limits(), &rov::cloud::CloudService::BodyLimit);
    if (check.status != 0) {
        if (check.status < 400 || check.status > 499) std::abort();
        return 0;
    }
    // The connection layer hands on exactly the announced body; a shorter input never completes.
    if (input.size() - head.size() < check.bodyBytes) return 0;
    const std::string request = rov::cloud::ForwardedHead(head) +
                                input.substr(head.size(), static_cast<std::size_t>(check.bodyBytes));
    const std::string reply = w.server->ProcessBuffered(request, "127.0.0.1");
    if (reply.rfind("HTTP/1.1 ", 0) != 0 || reply.size() < 12) std::abort();
    const int status = std::atoi(reply.c_str() + 9);
    if (status >= 500) std::abort();
    // With A's token, a database read or any file access succeeds only inside A's own places
    // (targets with %-escapes are decoded by the server, so they are not judged here).
    if (status == 200 && head.find(w.tokenA) != std::string::npos &&
        check.target.find('%') == std::string::npos) {
        const std::string& t = check.target;
        if (check.method == "GET" && t.rfind("/db/", 0) == 0 && t.rfind("/db/users/RefDb/" + w.a, 0) != 0)
            std::abort();
        if (t.rfind("/files/", 0) == 0 && t.rfind("/files/user/" + w.a + "/", 0) != 0) std::abort();
    }
    return 0;
}
