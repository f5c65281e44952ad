// The connection layer: slow and odd clients against a real server, and the head checks in-process.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "server/fixture.h"
#include "server/front.h"
#include "server/service.h"

namespace rov::cloudtest {
namespace {

using Clock = std::chrono::steady_clock;

// A bare TCP client: sends exactly the bytes given, from a chosen loopback source address.
class RawConn {
  public:
    // The port is whatever follows the last colon of hostPort. A failed bind or connect leaves fd_
    // at -1, which ok() reports and Send and ReadReply tolerate.
    RawConn(const std::string& hostPort, const std::string& from = "127.0.0.1") {
        auto colon = hostPort.rfind(':');
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(std::stoi(hostPort.substr(colon + 1))));
        inet_pton(AF_INET, hostPort.substr(0, colon).c_str(), &to.sin_addr);
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in src{};
        src.sin_family = AF_INET;
        inet_pton(AF_INET, from.c_str(), &src.sin_addr);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&src), sizeof src) != 0 ||
            connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~RawConn() {
        if (fd_ >= 0) close(fd_);
    }
    // A copy would close the same descriptor twice.
    RawConn(const RawConn&) = delete;
    RawConn& operator=(const RawConn&) = delete;

    bool ok() const { return fd_ >= 0; }
    // MSG_NOSIGNAL turns a write to a connection the server has closed into a false result;
    // without it SIGPIPE could end the test process. A partial write also counts as false.
    bool Send(const std::string& bytes) {
        return fd_ >= 0 &&
               ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // Everything that arrives within `ms`, stopping early at the end of the first whole reply
    // (or when the server closes).
    std::string ReadReply(int ms) {
        // The buffer is local to the call. Bytes that arrive together with the first reply are
        // returned with it, and a partial reply returned at the time limit is not remembered by
        // the next call.
        std::string in;
        auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (fd_ >= 0) {
            if (Complete(in)) break;
            // The wait is recomputed from the fixed end time on each pass, so a server sending
            // small pieces cannot stretch the call beyond ms.
            int left = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count());
            if (left <= 0) break;
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, left) <= 0) break;
            char buf[8192];
            ssize_t n = recv(fd_, buf, sizeof buf, 0);
            // Zero means an orderly close and a negative result an error such as a reset; both end
            // the read as closed by the server.
            if (n <= 0) {
                closedByServer_ = true;
                break;
            }
            in.append(buf, static_cast<std::size_t>(n));
        }
        return in;
    }
    // True when the server closes the connection within `ms`.
    bool ClosedWithin(int ms) {
        // The first event decides: readable data gives false, end of stream or an error gives
        // true. MSG_PEEK leaves the byte in place for a later ReadReply. With fd_ at -1, poll
        // ignores the entry and the call returns false after ms.
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return false;
        char c;
        return recv(fd_, &c, 1, MSG_PEEK) <= 0;
    }
    bool closedByServer() const { return closedByServer_; }

    static int Status(const std::string& reply) {
        // In "HTTP/1.1 200 OK" the code starts at offset 9, and twelve characters are the least
        // that hold all three digits. An empty or foreign reply gives 0, so a missing answer fails
        // a status comparison.
        if (reply.rfind("HTTP/1.", 0) != 0 || reply.size() < 12) return 0;
        return std::atoi(reply.c_str() + 9);
    }

  private:
    static bool Complete(const std::string& in) {
        auto end = in.find("\r\n\r\n");
        if (end == std::string::npos) return false;
        // An interim 100 has no body, so it counts as complete only together with the whole final
        // reply after it. A lone 100 keeps ReadReply waiting until its time limit or a close.
        if (Status(in) == 100)
            return in.find("\r\n\r\n", end + 4) != std::string::npos && Complete(in.substr(end + 4));
        auto cl = in.find("Content-Length: ");
        // A match beyond the blank line belongs to the body or to a following reply. With no
        // length in this head, the reply counts as complete at the blank line.
        if (cl == std::string::npos || cl > end) return true;
        // The number starts 16 characters after the match, the length of "Content-Length: ". With
        // the blank line at offset 80 and a length of 15, the reply is whole at 80 + 4 + 15 = 99
        // bytes.
        return in.size() >= end + 4 + std::stoul(in.substr(cl + 16));
    }
    int fd_ = -1;
    bool closedByServer_ = false;
};

class FrontTest : public CloudTest {
  protected:
    ServerProcess* Start(Json overrides) {
        Json config = DefaultConfig();
        // Each override replaces the whole top-level value; nested objects are not merged.
        for (auto& [k, v] : overrides.items()) config[k] = v;
        return StartServer(config);
    }
    // A health check over a fresh connection through libcurl (30 s transport timeout).
    long Health(const ServerProcess& s) {
        Http http;
        return http.Get(s.url() + "/health").status;
    }
};

// Requests whose head alone decides the answer: each is answered at once, long before the
// whole-request deadline (set far off here, so that waiting for it would show as no reply).
TEST_P(FrontTest, BadHeadsAreAnsweredAtOnce) {
    ServerProcess* s = Start({{"requestMillis", 60000}});
    ASSERT_NE(s, nullptr);
    std::string manyHeaders = "GET /health HTTP/1.1\r\nHost: x\r\n";
    for (int i = 0; i < 5000; ++i) manyHeaders += "X-H" + std::to_string(i) + ": v\r\n";
    struct Case {
        const char* name;
        std::string bytes;  // sent, then nothing more
        int status;
    };
    // Lengths are judged from the head, without a body being sent. The files row uses 65537, one
    // more than 64 KiB, and the long number exceeds the 64-bit maximum of 18446744073709551615.
    // Chunked coding alone gives 411, but together with a length the framing is ambiguous and
    // gives 400.
    const std::vector<Case> cases = {
        {"negative Content-Length", "PUT /db/users/x.json HTTP/1.1\r\nHost: x\r\nContent-Length: -5\r\n\r\n",
         400},
        {"Content-Length past 64 bits",
         "PUT /db/users/x.json HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999999999999\r\n\r\n", 413},
        {"Content-Length over the route's limit",
         "PUT /db/users/x.json HTTP/1.1\r\nHost: x\r\nContent-Length: 20000\r\n\r\n", 413},
        {"file body over 64 KiB",
         "PUT /files/user/a/newPlayer.data HTTP/1.1\r\nHost: x\r\nContent-Length: 65537\r\n\r\n", 413},
        {"body on a GET", "GET /health HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\n", 413},
        {"POST without Content-Length", "POST /games/register HTTP/1.1\r\nHost: x\r\n\r\n", 411},
        {"chunked body", "POST /games/register HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n",
         411},
        {"length and chunked",
         "POST /games/register HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\nTransfer-Encoding: "
         "chunked\r\n\r\n",
         400},
        {"two different lengths",
         "POST /games/register HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n", 400},
        {"5000 headers", manyHeaders, 431},
        {"head over 8 KiB", "GET /health HTTP/1.1\r\nX-Big: " + std::string(9000, 'b') + "\r\n\r\n", 431},
        {"unknown expectation", "POST /games/register HTTP/1.1\r\nContent-Length: 2\r\nExpect: magic\r\n\r\n",
         417},
        {"garbage request line", "HELLO\r\n\r\n", 400},
        {"HTTP/2 preface", "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n", 400},
        {"header without a colon", "GET /health HTTP/1.1\r\nNoColon\r\n\r\n", 400},
        {"folded header line", "GET /health HTTP/1.1\r\nX-A: 1\r\n  folded\r\n\r\n", 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawConn conn(s->hostPort());
        ASSERT_TRUE(conn.ok());
        ASSERT_TRUE(conn.Send(c.bytes));
        const std::string reply = conn.ReadReply(5000);
        EXPECT_EQ(RawConn::Status(reply), c.status) << reply.substr(0, 300);
        EXPECT_NE(reply.find("{\"error\":"), std::string::npos) << reply.substr(0, 300);
    }
    // A normal request after the whole table shows that none of the bad heads stopped the server.
    EXPECT_EQ(Health(*s), 200);
}

// Requests that never finish: refused with 408 at the whole-request deadline, whatever the pace.
TEST_P(FrontTest, UnfinishedRequestsEndAtTheDeadline) {
    ServerProcess* s = Start({{"requestMillis", 1500}});
    ASSERT_NE(s, nullptr);
    struct Case {
        const char* name;
        std::string first;
        std::string trickle;  // sent every 300 ms until the reply
    };
    const std::vector<Case> cases = {
        {"body shorter than its length",
         "PUT /db/users/x.json HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{\"a\":", ""},
        {"head a byte at a time", "GET /health HTTP/1.1\r\n", "X"},
        {"a header line every beat", "GET /health HTTP/1.1\r\n", "X-Slow: 1\r\n"},
        {"body a byte at a time", "PUT /db/users/x.json HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n",
         " "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawConn conn(s->hostPort());
        ASSERT_TRUE(conn.Send(c.first));
        std::string reply;
        // Thirty beats of 300 ms allow about nine seconds, well past the 1.5 second deadline,
        // which falls around the fifth beat. A server that restarted its timer on each received
        // byte would never answer the trickling cases, and their status would stay 0.
        for (int beat = 0; beat < 30 && reply.empty(); ++beat) {
            if (!c.trickle.empty()) conn.Send(c.trickle);
            reply = conn.ReadReply(300);
        }
        EXPECT_EQ(RawConn::Status(reply), 408) << reply.substr(0, 300);
    }
}

// The trial of the report: 40 connections that each send a header line every 3 s. They hold
// connection threads until their deadline, never the request processing; health checks, from
// the same address and from another, are answered throughout.
TEST_P(FrontTest, SlowClientsDoNotStopHealthChecks) {
    // Forty slow clients are ten times the four workers, so if a waiting connection occupied a
    // worker, the health checks would get no answer.
    ServerProcess* s = Start({{"workerThreads", 4}, {"requestMillis", 10000}});
    ASSERT_NE(s, nullptr);
    std::vector<std::unique_ptr<RawConn>> slow;
    for (int i = 0; i < 40; ++i) {
        slow.push_back(std::make_unique<RawConn>(s->hostPort()));
        ASSERT_TRUE(slow.back()->Send("GET /health HTTP/1.1\r\nHost: x\r\n"));
    }
    int answered = 0;
    for (int round = 0; round < 3; ++round) {
        for (auto& c : slow) c->Send("X-Slow: " + std::to_string(round) + "\r\n");
        for (const char* from : {"127.0.0.1", "127.0.0.2"}) {
            RawConn check(s->hostPort(), from);
            check.Send("GET /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
            if (RawConn::Status(check.ReadReply(5000)) == 200) ++answered;
        }
        // The last health checks run about six seconds in, before the ten-second deadline releases
        // the slow clients, so every round is measured under full load.
        std::this_thread::sleep_for(std::chrono::seconds(3));
    }
    EXPECT_EQ(answered, 6) << "of 6 health checks while 40 slow clients were connected";
    // By now each slow client has passed its deadline and been answered 408.
    int timedOut = 0;
    // The read waits up to five seconds, which covers what may be left of the ten-second deadline
    // after nine seconds of rounds. Each comparison adds 1 or 0 to the count.
    for (auto& c : slow) timedOut += RawConn::Status(c->ReadReply(5000)) == 408;
    EXPECT_EQ(timedOut, 40);
}

// Open connections are capped per address and in all; over a cap the refusal comes at once, and
// other addresses are still served.
TEST_P(FrontTest, ConnectionCaps) {
    // The 30 second deadline keeps the unfinished requests open for the length of the test, so
    // places are not freed by timeouts while the caps are checked.
    ServerProcess* s =
        Start({{"maxConnections", 12}, {"maxConnectionsPerAddress", 5}, {"requestMillis", 30000}});
    ASSERT_NE(s, nullptr);
    std::vector<std::unique_ptr<RawConn>> held;
    auto hold = [&](const char* from) {
        held.push_back(std::make_unique<RawConn>(s->hostPort(), from));
        held.back()->Send("GET /health HTTP/1.1\r\n");  // and never more
    };
    for (int i = 0; i < 5; ++i) hold("127.0.0.3");
    std::this_thread::sleep_for(std::chrono::seconds(1));  // let the server take them in
    {
        RawConn sixth(s->hostPort(), "127.0.0.3");
        sixth.Send("GET /health HTTP/1.1\r\n\r\n");
        EXPECT_EQ(RawConn::Status(sixth.ReadReply(5000)), 429) << "sixth from the same address";
    }
    {
        RawConn other(s->hostPort(), "127.0.0.4");
        // Asking for a close gives this place back, so it does not count towards the total filled
        // below.
        other.Send("GET /health HTTP/1.1\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(RawConn::Status(other.ReadReply(5000)), 200) << "another address";
    }
    for (int i = 0; i < 5; ++i) hold("127.0.0.5");
    for (int i = 0; i < 2; ++i) hold("127.0.0.6");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    {
        RawConn over(s->hostPort(), "127.0.0.7");
        over.Send("GET /health HTTP/1.1\r\n\r\n");
        EXPECT_EQ(RawConn::Status(over.ReadReply(5000)), 503) << "beyond the total cap";
    }
    held.clear();  // the server sees them close and frees their places
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(Health(*s), 200);
}

// A kept-alive connection waits for its next request while the server has room, and is let go at
// once when the connections fill up.
TEST_P(FrontTest, IdleKeepAliveIsClosedWhenBusy) {
    // The keep-alive time is far longer than the five seconds allowed for the close at the end, so
    // that close cannot be the ordinary idle timeout.
    ServerProcess* s = Start({{"maxConnections", 8}, {"keepAliveMillis", 30000}, {"requestMillis", 30000}});
    ASSERT_NE(s, nullptr);
    RawConn kept(s->hostPort());
    kept.Send("GET /health HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_EQ(RawConn::Status(kept.ReadReply(5000)), 200);
    EXPECT_FALSE(kept.ClosedWithin(1000)) << "kept alive while the server is quiet";
    kept.Send("GET /health HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_EQ(RawConn::Status(kept.ReadReply(5000)), 200) << "and usable for the next request";
    std::vector<std::unique_ptr<RawConn>> crowd;
    // Six unfinished requests and the kept connection make seven of eight places. The idle
    // connection is therefore let go before the cap itself is reached.
    for (int i = 0; i < 6; ++i) {
        crowd.push_back(std::make_unique<RawConn>(s->hostPort(), "127.0.0.8"));
        crowd.back()->Send("GET /health HTTP/1.1\r\n");
    }
    EXPECT_TRUE(kept.ClosedWithin(5000)) << "closed early once 6 of 8 connections were taken";
}

// What well-behaved clients do must keep working through the layer.
TEST_P(FrontTest, PipeliningAndExpectContinue) {
    ServerProcess* s = Start({});
    ASSERT_NE(s, nullptr);
    RawConn conn(s->hostPort());
    conn.Send("GET /health HTTP/1.1\r\nHost: x\r\n\r\nGET /time HTTP/1.1\r\nHost: x\r\n\r\n");
    std::string first = conn.ReadReply(5000);
    EXPECT_EQ(RawConn::Status(first), 200);
    // One read may have brought both replies. The first body is cut off at its first closing
    // brace, which works because the health reply is a flat JSON object; if nothing remains, the
    // second reply is read from the socket.
    std::string rest = first.substr(first.find("\r\n\r\n") + 4);
    rest = rest.substr(rest.find('}') + 1);
    if (rest.empty()) rest = conn.ReadReply(5000);
    EXPECT_EQ(RawConn::Status(rest), 200) << "the second pipelined request";
    EXPECT_NE(rest.find("currentDateTime"), std::string::npos) << rest;

    RawConn expect(s->hostPort());
    const std::string body = R"({"displayName":"Exp"})";
    // Just the head goes out here; the body is held back until the 100 arrives, as a client using
    // Expect does.
    expect.Send(
        "POST /games/register HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nExpect: "
        "100-continue\r\n"
        "Content-Length: " +
        std::to_string(body.size()) + "\r\n\r\n");
    // ReadReply does not take a lone 100 as complete, so this call lasts its full five seconds
    // unless the server closes. The request deadline must be longer than that for the body to be
    // accepted afterwards.
    EXPECT_EQ(RawConn::Status(expect.ReadReply(5000)), 100);
    expect.Send(body);
    std::string reply = expect.ReadReply(5000);
    EXPECT_EQ(RawConn::Status(reply), 200) << reply;
    EXPECT_NE(reply.find("\"displayName\":\"Exp\""), std::string::npos) << reply;
    EXPECT_EQ(reply.find("100 Continue"), std::string::npos) << "one 100 only";
}

// These tests concern the connection layer and not the storage, so they run on SQLite alone,
// without the macro for both backends.
INSTANTIATE_TEST_SUITE_P(Sqlite, FrontTest, ::testing::Values(Backend::Sqlite), BackendName);

// The head checks on their own, without a socket.
TEST(FrontHeadCheck, CasesTable) {
    // Small limits keep the rows short: four headers pass and a fifth gives 431, as does a head
    // over 200 bytes.
    rov::cloud::FrontLimits limits;
    limits.maxHeaders = 4;
    limits.maxHeadBytes = 200;
    struct Case {
        std::string head;
        int status;
        std::uint64_t body = 0;
    };
    // Status 0 means the head is accepted. A length of 16384 passes for /db and 16385 does not,
    // and a repeated equal length counts once. 18446744073709551616 is 2 to the 64th, one past the
    // largest 64-bit value, so it is too large and not malformed. The control character row splits
    // its literal because the c after \x01 would otherwise be read as another hex digit.
    const std::vector<Case> cases = {
        {"GET / HTTP/1.1\r\n\r\n", 0},
        {"GET /x?q=1 HTTP/1.0\r\nHost: a\r\n\r\n", 0},
        {"PUT /db/a.json HTTP/1.1\r\ncontent-length: 16384\r\n\r\n", 0, 16384},
        {"PUT /db/a.json HTTP/1.1\r\nContent-Length: 16385\r\n\r\n", 413},
        {"PUT /db/a.json HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\n", 0, 1},
        {"PUT /db/a.json HTTP/1.1\r\nContent-Length: +1\r\n\r\n", 400},
        {"PUT /db/a.json HTTP/1.1\r\nContent-Length: 1 2\r\n\r\n", 400},
        {"PUT /db/a.json HTTP/1.1\r\nContent-Length:\r\n\r\n", 400},
        {"PUT /db/a.json HTTP/1.1\r\nContent-Length: 0x10\r\n\r\n", 400},
        {"PUT /db/a.json HTTP/1.1\r\nContent-Length: 18446744073709551616\r\n\r\n", 413},
        {"DELETE /db/a.json HTTP/1.1\r\n\r\n", 0},
        {"GET / HTTP/1.1\r\nA: 1\r\nB: 2\r\nC: 3\r\nD: 4\r\n\r\n", 0},
        {"GET / HTTP/1.1\r\nA: 1\r\nB: 2\r\nC: 3\r\nD: 4\r\nE: 5\r\n\r\n", 431},
        {"GET / HTTP/1.1\r\nA: " + std::string(200, 'a') + "\r\n\r\n", 431},
        {"GET / HTTP/1.1\r\nA: b\x01"
         "c\r\n\r\n",
         400},
        {"GET / HTTP/1.1\r\nBad Name: 1\r\n\r\n", 400},
        {"GET  / HTTP/1.1\r\n\r\n", 400},
        {"GET x HTTP/1.1\r\n\r\n", 400},
        {"get / HTTP/1.1\r\n\r\n", 400},
        {"GET / HTTP/1.2\r\n\r\n", 400},
        {"GET /\x7f HTTP/1.1\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\n", 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head);
        // The route's body limit is passed in as a function, so the size rows follow the service's
        // own limits and not a copy kept in the test.
        auto hc = rov::cloud::CheckHead(c.head, limits, &rov::cloud::CloudService::BodyLimit);
        EXPECT_EQ(hc.status, c.status) << hc.error;
        if (c.status == 0) {
            EXPECT_EQ(hc.bodyBytes, c.body);
        } else {
            EXPECT_FALSE(hc.error.empty());
        }
    }
    // Expect is removed while the request line and the other header pass unchanged, which fits the
    // single 100 that the pipelining test demands.
    EXPECT_EQ(rov::cloud::ForwardedHead("POST / HTTP/1.1\r\nExpect: 100-continue\r\nA: 1\r\n\r\n"),
              "POST / HTTP/1.1\r\nA: 1\r\n\r\n");
}

}  // namespace
}  // namespace rov::cloudtest
