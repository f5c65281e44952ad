// The transport's limits, against replies a real backend would not give.
#include <gtest/gtest.h>

#include <thread>

#include "http_fixture.h"

namespace rov::httptest {
namespace {

// Builds the services for one test against the given base URL. A test that passes no transport
// argument runs with the default limits, so only the tests about limits need to set them.
Services Make(const std::string& url, HttpTransportOptions transport = {}) {
    HttpServicesOptions options;
    options.transport = transport;
    return MakeHttpServices(url, "/nonexistent-data-dir", options);
}

// Gets a port with no listener by binding a socket, noting the port it was given and closing it
// again. The socket never calls listen, so a connection to the returned port has nothing to accept
// it.
int DeadPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroing the address leaves the port at 0, which asks the system to pick a free one. That is
    // why the real number has to be read back with getsockname before the socket is closed.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    // getsockname reads this as the size of the buffer before writing the actual length back, so
    // it must be set first.
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

TEST(HttpTransport, NoListenerOrNoReplyFaultsWithinTheTimeOut) {
    HttpTransportOptions limits;
    // The two rows end in different ways: the dead port fails at the connect stage, while the
    // silent listener has to run into the 500 ms request limit.
    limits.connectTimeout = 300ms;
    limits.requestTimeout = 500ms;
    StubServer silent(StubServer::Mode::Silent);
    struct Case {
        const char* name;
        std::string url;
        std::string expect;
    };
    const Case cases[] = {
        {"dead port", "http://127.0.0.1:" + std::to_string(DeadPort()), ""},
        {"silent listener", silent.url(), "timed out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Services s = Make(c.url, limits);
        // Every kind of call has the same bound: the plain client, sign-in and the health check.
        auto plain = s.http->Get("/time");
        auto signIn = s.gameServices->Authenticate();
        auto health = s.cloudApp->CheckAndFixDependencies();
        // All three calls were started before this first check, so they are in flight together and
        // each has to end by its own limit.
        ASSERT_TRUE(Finished(plain));
        ASSERT_TRUE(Finished(signIn));
        ASSERT_TRUE(Finished(health));
        EXPECT_TRUE(plain.IsFaulted());
        EXPECT_TRUE(signIn.IsFaulted());
        EXPECT_TRUE(health.IsFaulted());
        EXPECT_NE(plain.Error().find(c.expect), std::string::npos) << plain.Error();
        EXPECT_FALSE(plain.Error().empty());
    }
}

TEST(HttpTransport, PerRequestTimeOutOverridesTheDefault) {
    StubServer silent(StubServer::Mode::Silent);
    HttpTransportOptions limits;
    // With the default at an hour, an error that names 400 ms can only come from the value set on
    // the request itself.
    limits.requestTimeout = std::chrono::hours(1);
    Services s = Make(silent.url(), limits);
    HttpRequest request;
    request.url = "/time";
    request.timeout = 400ms;
    auto t = s.http->Send(request);
    ASSERT_TRUE(Finished(t));
    ASSERT_TRUE(t.IsFaulted());
    EXPECT_NE(t.Error().find("timed out after 400 ms"), std::string::npos) << t.Error();
}

TEST(HttpTransport, RepliesLargerThanTheBoundAreRefused) {
    // 200 KiB is 204800 bytes, about three times the 65536 byte limit set below.
    const std::string big(200 * 1024, 'x');
    struct Case {
        const char* name;
        std::string reply;
    };
    const Case cases[] = {
        {"announced length", JsonReply(200, big)},
        {"no length, read to the close", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + big},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" +
                        [&] {
                            std::string body;
                            // The chunk size line is hexadecimal, so "1000" announces 4096 bytes.
                            // Sixteen chunks add up to exactly 65536 and the seventeenth goes over
                            // the limit, though no single chunk is large.
                            for (int i = 0; i < 50; ++i)
                                body += "1000\r\n" + std::string(0x1000, 'y') + "\r\n";
                            // The zero-length chunk ends the body properly, so the size is the
                            // only reason left to refuse this reply.
                            return body + "0\r\n\r\n";
                        }()},
        {"endless headers", "HTTP/1.1 200 OK\r\n" +
                                [] {
                                    std::string h;
                                    // Each line takes 51 to 54 bytes, so 2000 of them exceed
                                    // 100000 bytes while the body is only two. This row passes
                                    // only if header bytes are bounded as well.
                                    for (int i = 0; i < 2000; ++i)
                                        h += "X-Pad-" + std::to_string(i) + ": " + std::string(40, 'h') +
                                             "\r\n";
                                    return h;
                                }() +
                                "Content-Length: 2\r\n\r\n{}"},
    };
    HttpTransportOptions limits;
    limits.maxReplyBytes = 64 * 1024;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StubServer stub(StubServer::Mode::Reply, c.reply);
        Services s = Make(stub.url(), limits);
        auto t = s.http->Get("/time");
        ASSERT_TRUE(Finished(t));
        ASSERT_TRUE(t.IsFaulted());
        EXPECT_NE(t.Error().find("larger than"), std::string::npos) << t.Error();
    }
    // Just under the bound passes whole.
    StubServer fits(StubServer::Mode::Reply, JsonReply(200, std::string(64 * 1024, 'z')));
    // The body is exactly 65536 bytes, equal to the limit, and the status line and headers come on
    // top. The test therefore expects the limit to be inclusive and the headers not to count
    // towards the body's size.
    Services s = Make(fits.url(), limits);
    auto t = s.http->Get("/time");
    ASSERT_TRUE(Finished(t));
    ASSERT_TRUE(t.IsCompletedSuccessfully()) << t.Error();
    EXPECT_EQ(t.Result().body.size(), 64u * 1024u);
}

TEST(HttpTransport, CompletionsArriveOffTheCallingThread) {
    // The stub holds its reply until Release, so the continuation is attached while the call is
    // still pending. Attached to a finished task, it would say nothing about where completions
    // arrive.
    StubServer held(StubServer::Mode::Hold, JsonReply(503, "{\"error\":\"storage unavailable\"}"));
    Services s = Make(held.url());
    const auto caller = std::this_thread::get_id();
    // The continuations write these by reference from another thread. Each is read only after its
    // continuation's task has finished, so the write comes first.
    std::thread::id plainOn, configOn;
    auto plain = s.http->Get("/time").ContinueWith([&](const Task<HttpResponse>& t) {
        plainOn = std::this_thread::get_id();
        return t.Result().status;
    });
    ASSERT_TRUE(held.WaitForRequest(kWait));
    EXPECT_FALSE(plain.IsCompleted());
    held.Release();
    ASSERT_TRUE(Finished(plain));
    EXPECT_EQ(plain.Result(), 503);  // a refusal is still a reply for the plain client
    EXPECT_NE(plainOn, caller);

    StubServer held2(StubServer::Mode::Hold, JsonReply(503, "{\"error\":\"storage unavailable\"}"));
    Services s2 = Make(held2.url());
    // The same 503 is a fault here, unlike for the plain client. The message is made of the
    // "error" text in the reply followed by the status.
    auto config = s2.remoteConfig->FetchAndActivate().ContinueWith([&](const Task<bool>& t) {
        configOn = std::this_thread::get_id();
        return t.Error();
    });
    ASSERT_TRUE(held2.WaitForRequest(kWait));
    held2.Release();
    ASSERT_TRUE(Finished(config));
    EXPECT_EQ(config.Result(), "storage unavailable (HTTP 503)");
    EXPECT_NE(configOn, caller);
}

TEST(HttpTransport, DroppingTheServicesCancelsCallsInFlight) {
    StubServer silent(StubServer::Mode::Silent);
    // Declared outside the block so that the task can still be inspected once the services are
    // gone.
    Task<HttpResponse> pending;
    {
        Services s = Make(silent.url());
        pending = s.http->Get("/time");
        // Waiting for the stub to see the request makes sure the call is really in flight when the
        // block ends and destroys the services.
        ASSERT_TRUE(silent.WaitForRequest(kWait));
    }
    ASSERT_TRUE(Finished(pending));
    EXPECT_TRUE(pending.IsCanceled());
}

TEST(HttpTransport, HeadersWithLineBreaksAreNeverSent) {
    StubServer stub(StubServer::Mode::Reply, JsonReply(200, "{}"));
    Services s = Make(stub.url());
    HttpRequest request;
    request.url = "/time";
    // Sent as it stands, the line break would end X-Test after "a" and turn the rest into a
    // separate Authorization header.
    request.headers = {{"X-Test", "a\r\nAuthorization: Bearer stolen"}};
    auto t = s.http->Send(request);
    // Refused before anything goes out: the task has already faulted.
    EXPECT_TRUE(t.IsFaulted());
    EXPECT_NE(t.Error().find("malformed header"), std::string::npos) << t.Error();
}

}  // namespace
}  // namespace rov::httptest
