/*
 * Reads each HTTP request completely into memory, under deadlines and size limits, before httplib
 * processes it. The connection loop admits a client through ConnectionCounter, gathers and judges
 * the head with CheckHead, reads the body, and replays both through a BufferedStream while it
 * holds a handler slot. The reply is sent after the slot is given back, so a slow client occupies
 * a connection thread but no slot. The connection counts and the slot counts are shared between
 * threads, each group under its own mutex.
 */
#include "front.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "service.h"

namespace rov::cloud {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWriteMillis = 10000;   // a reply, or a refusal, must be taken within this
constexpr int kPollStepMillis = 100;  // idle waits look at the server's load this often

// tolower is undefined for negative char values, hence the cast.
char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

// strchr also finds the string's terminating zero, so a NUL character has to be excluded by hand.
bool IsTokenChar(char c) {
    auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u)) return true;
    return std::strchr("!#$%&'*+-.^_`|~", c) != nullptr && c != '\0';
}

// Returns a view into the caller's text, which must stay alive. Other whitespace, such as a stray
// carriage return, stays in and is left for the control character test in CheckHead.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Works on a copy and returns it, so whatever CheckHead had filled in before the refusal is kept.
// A non-zero status is what marks a head as refused.
HeadCheck Fail(HeadCheck hc, int status, std::string error) {
    hc.status = status;
    hc.error = std::move(error);
    return hc;
}

// Covers the statuses this layer sends itself. A new one without a case here goes out with the
// phrase "Error".
const char* Reason(int status) {
    switch (status) {
        case 400:
            return "Bad Request";
        case 408:
            return "Request Timeout";
        case 411:
            return "Length Required";
        case 413:
            return "Payload Too Large";
        case 417:
            return "Expectation Failed";
        case 429:
            return "Too Many Requests";
        case 431:
            return "Request Header Fields Too Large";
        case 503:
            return "Service Unavailable";
        default:
            return "Error";
    }
}

// Both ends of a connection. An end that cannot be looked up keeps an empty address and port 0.
struct Peer {
    std::string ip;
    int port = 0;
    std::string localIp;
    int localPort = 0;
};

// Ports arrive in network byte order, hence ntohs. For another address family the text is empty
// and `port` is left as it was.
void AddressOf(const sockaddr_storage& addr, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
        const auto* a = reinterpret_cast<const sockaddr_in*>(&addr);
        inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
        port = ntohs(a->sin_port);
    } else if (addr.ss_family == AF_INET6) {
        const auto* a = reinterpret_cast<const sockaddr_in6*>(&addr);
        inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
        port = ntohs(a->sin6_port);
    }
    ip = text;
}

Peer PeerOf(int sock) {
    Peer p;
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (getpeername(sock, reinterpret_cast<sockaddr*>(&addr), &len) == 0) AddressOf(addr, p.ip, p.port);
    // The call above overwrote `len` with the size it used, so it must be reset before the second
    // lookup.
    len = sizeof addr;
    if (getsockname(sock, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        AddressOf(addr, p.localIp, p.localPort);
    return p;
}

// Rounds down, so less than a millisecond counts as expired. The cap keeps the result within the
// int that poll takes.
int MillisLeft(Clock::time_point until) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

// Sends everything by `until`; false when the client did not take it in time or went away.
bool SendAll(int sock, std::string_view data, Clock::time_point until) {
    while (!data.empty()) {
        // MSG_NOSIGNAL makes a vanished client an error return where a signal could end the
        // process. MSG_DONTWAIT keeps send from blocking past the deadline, whatever mode the
        // socket is in.
        ssize_t n = ::send(sock, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            data.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
        // Reached when the socket takes no more for now. The wait covers the time left, and any
        // wake-up leads back to send, which decides what happened.
        int left = MillisLeft(until);
        if (left == 0) return false;
        pollfd p{sock, POLLOUT, 0};
        if (poll(&p, 1, left) < 0 && errno != EINTR) return false;
    }
    return true;
}

// Closed stands for an orderly end as well as a socket error. Timeout says that the given `until`
// has passed, which may be just a slice of the caller's real deadline.
enum class ReadResult { Data, Timeout, Closed };

// Appends what arrives (at most `most` bytes) by `until`.
ReadResult ReadSome(int sock, std::string& buffer, std::size_t most, Clock::time_point until) {
    char chunk[16384];
    // At least 1, because a zero-length recv returns 0 and would look like a closed connection.
    most = std::clamp<std::size_t>(most, 1, sizeof chunk);
    while (true) {
        ssize_t n = ::recv(sock, chunk, most, MSG_DONTWAIT);
        if (n > 0) {
            buffer.append(chunk, static_cast<std::size_t>(n));
            return ReadResult::Data;
        }
        if (n == 0) return ReadResult::Closed;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return ReadResult::Closed;
        int left = MillisLeft(until);
        if (left == 0) return ReadResult::Timeout;
        pollfd p{sock, POLLIN, 0};
        // Waits at most a second at a time, then tries recv again and measures the time left anew.
        int r = poll(&p, 1, std::min(left, kPollStepMillis * 10));
        if (r < 0 && errno != EINTR) return ReadResult::Closed;
    }
}

// The error reply this layer sends itself, in the routes' JSON shape, always closing.
std::string ErrorReply(int status, const std::string& error) {
    // Going through the JSON library escapes quotes in the message, and body.size() below then
    // counts the bytes really sent.
    const std::string body = nlohmann::json{{"error", error}}.dump();
    std::string out = fmt::format(
        "HTTP/1.1 {} {}\r\nContent-Type: application/json\r\nContent-Length: {}\r\n"
        "Cache-Control: no-store\r\nConnection: close\r\n",
        status, Reason(status), body.size());
    if (status == 503 || status == 429) out += "Retry-After: 1\r\n";
    return out + "\r\n" + body;
}

// Closes after a refusal so that the client reads it: a close with unread bytes would reset the
// connection and could drop the reply before the client took it.
void LingeringClose(int sock) {
    ::shutdown(sock, SHUT_WR);
    // The drain is bounded twice, by 300 ms in total and by 16 reads of at most 16384 bytes,
    // 262144 bytes in all, so a client that keeps sending cannot hold the thread. The caller still
    // has to close the descriptor.
    auto until = Clock::now() + std::chrono::milliseconds(300);
    std::string sink;
    for (int i = 0; i < 16; ++i) {
        sink.clear();
        if (ReadSome(sock, sink, 16384, until) != ReadResult::Data) break;
    }
}

// A complete request in memory. Reads never block (the end of the buffer is the end of the
// request) and writes are collected, so the processing holds no socket.
class BufferedStream : public httplib::Stream {
  public:
    // The request is held by reference and must outlive the stream; the peer is copied.
    BufferedStream(const std::string& in, const Peer& peer) : in_(in), peer_(peer) {}
    bool is_readable() const override { return pos_ < in_.size(); }
    bool is_writable() const override { return true; }
    // Gives out what is left, at most `size` bytes: with 10 bytes remaining, a read of 4096
    // returns 10 and the next one 0, the end of the request.
    ssize_t read(char* ptr, size_t size) override {
        std::size_t n = std::min(size, in_.size() - pos_);
        std::memcpy(ptr, in_.data() + pos_, n);
        pos_ += n;
        return static_cast<ssize_t>(n);
    }
    // Accepts everything at once, so the whole reply sits in memory until the caller sends it.
    ssize_t write(const char* ptr, size_t size) override {
        out_.append(ptr, size);
        return static_cast<ssize_t>(size);
    }
    // Reports the address taken from the real socket, since the stream has none of its own to ask.
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = peer_.ip;
        port = peer_.port;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = peer_.localIp;
        port = peer_.localPort;
    }
    // No descriptor: nothing in the processing may wait on one.
    socket_t socket() const override { return INVALID_SOCKET; }

    std::string& out() { return out_; }

  private:
    const std::string& in_;
    std::size_t pos_ = 0;
    Peer peer_;
    std::string out_;
};

}  // namespace

// Judges a complete head, blank line included, and returns status 0 when the request may go on.
// httplib parses the same bytes again later, so doubtful forms are refused here: if the two
// readings disagreed about where the body ends, leftover bytes would be taken for the next
// request.
HeadCheck CheckHead(std::string_view head, const FrontLimits& limits, const BodyLimitFn& bodyLimit) {
    HeadCheck hc;
    hc.headBytes = head.size();
    if (head.size() > limits.maxHeadBytes)
        return Fail(hc, 431, fmt::format("request head larger than {} bytes", limits.maxHeadBytes));
    if (head.size() < 4 || head.substr(head.size() - 4) != "\r\n\r\n")
        return Fail(hc, 400, "request head not ended by a blank line");

    // Always found, because the head was just seen to end in a line break. A head that is nothing
    // but the blank line gives an empty line and fails below.
    std::size_t lineEnd = head.find("\r\n");
    std::string_view line = head.substr(0, lineEnd);
    // METHOD SP TARGET SP HTTP/1.x
    std::size_t sp1 = line.find(' ');
    // Carries npos over when there is no first space; npos + 1 would wrap to 0 and search from the
    // start.
    std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
    if (sp1 == std::string_view::npos || sp2 == std::string_view::npos ||
        line.find(' ', sp2 + 1) != std::string_view::npos)
        return Fail(hc, 400, "malformed request line");
    std::string_view method = line.substr(0, sp1);
    std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    std::string_view version = line.substr(sp2 + 1);
    if (method.empty() || method.size() > 16 ||
        !std::all_of(method.begin(), method.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
        return Fail(hc, 400, "malformed request method");
    // The cast makes bytes from 0x80 up count as large values, so they pass, while control
    // characters are refused.
    if (target.empty() || target.front() != '/' || !std::all_of(target.begin(), target.end(), [](char c) {
            return static_cast<unsigned char>(c) > 0x20 && c != 0x7f;
        }))
        return Fail(hc, 400, "malformed request target");
    if (version != "HTTP/1.1" && version != "HTTP/1.0") return Fail(hc, 400, "only HTTP/1.0 and 1.1");
    hc.method = std::string(method);
    hc.target = std::string(target);

    // Empty means the header was absent, which is not the same as a length of 0: a POST with
    // neither header gets 411, one with length 0 goes on.
    std::optional<std::uint64_t> contentLength;
    bool huge = false, transferEncoding = false;
    std::size_t count = 0;
    std::size_t at = lineEnd + 2;
    while (true) {
        std::size_t end = head.find("\r\n", at);
        // The checked ending guarantees that the loop gets here. Without any headers it happens on
        // the first pass, as lineEnd + 2 is then the start of the blank line.
        if (end == at) break;  // the blank line
        std::string_view h = head.substr(at, end - at);
        at = end + 2;
        // Counts before comparing: with a limit of 64 the 64th line passes and the 65th is
        // refused.
        if (++count > limits.maxHeaders)
            return Fail(hc, 431, fmt::format("more than {} header lines", limits.maxHeaders));
        std::size_t colon = h.find(':');
        // Names must be token characters right up to the colon, which refuses "Host : x" as well
        // as continuation lines that begin with a space or tab.
        if (colon == 0 || colon == std::string_view::npos ||
            !std::all_of(h.begin(), h.begin() + static_cast<long>(colon), IsTokenChar))
            return Fail(hc, 400, "malformed header line");
        std::string_view name = h.substr(0, colon);
        std::string_view value = Trim(h.substr(colon + 1));
        if (std::any_of(value.begin(), value.end(), [](char c) {
                auto u = static_cast<unsigned char>(c);
                return (u < 0x20 && c != '\t') || u == 0x7f;
            }))
            return Fail(hc, 400, "control character in a header value");
        if (EqualsNoCase(name, "Content-Length")) {
            // Digits alone are allowed, so "+5", "-1" and "5, 5" are all refused.
            if (value.empty() ||
                !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return Fail(hc, 400, "Content-Length must be a whole number of bytes");
            std::uint64_t n = 0;
            bool over = false;
            for (char c : value) {
                // Tested before multiplying: up to 1844674407370955160, ten times the value plus 9
                // still fits in 64 bits. Once `over` is set, `n` is no longer changed.
                if (n > (UINT64_MAX - 9) / 10) over = true;
                if (!over) n = n * 10 + static_cast<std::uint64_t>(c - '0');
            }
            if (over) {
                // Remembered, not refused on the spot, so the remaining headers are still checked
                // and a malformed one gets 400 before the size gets 413.
                huge = true;
                n = UINT64_MAX;
            }
            // Repeated headers may agree by value: "5" and "05" are both 5. Two overflowing
            // lengths compare equal as well.
            if (contentLength && *contentLength != n) return Fail(hc, 400, "two different Content-Lengths");
            contentLength = n;
        } else if (EqualsNoCase(name, "Transfer-Encoding")) {
            transferEncoding = true;
        } else if (EqualsNoCase(name, "Expect")) {
            if (!EqualsNoCase(value, "100-continue")) return Fail(hc, 417, "only Expect: 100-continue");
            hc.expectContinue = true;
        }
    }
    // Decided after the loop because the headers can come in either order.
    if (transferEncoding && contentLength)
        return Fail(hc, 400, "Content-Length and Transfer-Encoding together");
    if (transferEncoding) return Fail(hc, 411, "send the body with a Content-Length, not a transfer coding");
    const bool takesBody = method == "POST" || method == "PUT" || method == "PATCH";
    if (!contentLength && takesBody) return Fail(hc, 411, "Content-Length required");
    // The limit is looked up by path without the query: "/a?b=1" asks for "/a". Without a lookup
    // function it is 0, which refuses every non-empty body.
    const std::size_t limit = bodyLimit ? bodyLimit(method, target.substr(0, target.find('?'))) : 0;
    hc.bodyBytes = contentLength.value_or(0);
    if (huge || hc.bodyBytes > limit) {
        // Cleared so that a refused request does not also ask for an invitation to send its body.
        hc.expectContinue = false;
        return Fail(hc, 413,
                    limit == 0 ? std::string("this request takes no body")
                               : fmt::format("body larger than {} bytes", limit));
    }
    return hc;
}

// Copies the head without its Expect lines. The connection loop has already dealt with them, and
// httplib would otherwise write its own interim reply into the collected output. The blank line at
// the end is copied as an empty line.
std::string ForwardedHead(std::string_view head) {
    std::string out;
    std::size_t at = 0;
    bool first = true;
    while (at < head.size()) {
        std::size_t end = head.find("\r\n", at);
        if (end == std::string_view::npos) end = head.size();
        std::string_view line = head.substr(at, end - at);
        at = end + 2;
        // A plain prefix test is enough, since CheckHead has refused names with a space before the
        // colon. The request line is exempt from it.
        if (!first && line.size() >= 7 && EqualsNoCase(line.substr(0, 7), "Expect:")) continue;
        first = false;
        out.append(line);
        out += "\r\n";
    }
    return out;
}

// Returns 0 when the connection is admitted, and then Leave must be called once with the same
// address. On 503 or 429 nothing was counted and Leave must not be called. The total cap is tested
// first and applies to trusted proxies too.
int ConnectionCounter::Enter(const std::string& address) {
    std::lock_guard lock(mutex_);
    if (open_ >= limits_.maxConnections) return 503;
    const bool trusted = std::find(limits_.trustedProxies.begin(), limits_.trustedProxies.end(), address) !=
                         limits_.trustedProxies.end();
    // The lookup creates a zero entry for a new address. Trusted proxies are counted as well, so
    // Leave can treat all addresses alike.
    int& mine = perAddress_[address];
    if (!trusted && mine >= limits_.maxConnectionsPerAddress) {
        // Happens when the per-address limit is zero or less. Removing the fresh entry keeps the
        // map to addresses with open connections; `mine` is dangling afterwards and must not be
        // used.
        if (mine == 0) perAddress_.erase(address);
        return 429;
    }
    ++mine;
    ++open_;
    return 0;
}

void ConnectionCounter::Leave(const std::string& address) {
    std::lock_guard lock(mutex_);
    auto it = perAddress_.find(address);
    // Dropping an address at zero keeps the map from growing with each client that ever connected.
    if (it != perAddress_.end() && --it->second <= 0) perAddress_.erase(it);
    --open_;
}

// A snapshot: the number may have changed by the time the caller uses it.
int ConnectionCounter::Open() const {
    std::lock_guard lock(mutex_);
    return open_;
}

// counter_ is built from limits_ after the move, so limits_ has to be declared before it in the
// class.
FrontServer::FrontServer(FrontLimits limits, BodyLimitFn bodyLimit)
    : limits_(std::move(limits)), bodyLimit_(std::move(bodyLimit)), counter_(limits_) {
    // One thread per admitted connection, and a few more that only turn away those beyond the cap.
    const auto threads = static_cast<std::size_t>(limits_.maxConnections) + 8;
    new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    // This setter takes whole seconds, so 2000 ms gives 2 and 500 ms is raised to 1. The
    // connection loop below uses the milliseconds themselves.
    set_keep_alive_timeout(std::max(1, limits_.keepAliveMillis / 1000));
    set_keep_alive_max_count(static_cast<std::size_t>(limits_.keepAliveMaxCount));
}

FrontServer::~FrontServer() = default;

// Calls listen again on the socket that is already open to change its queue length. Without an
// open socket it does nothing, so it has to run after binding.
void FrontServer::WidenBacklog(int backlog) {
    socket_t s = svr_sock_;
    if (s != INVALID_SOCKET) ::listen(s, backlog);
}

// True when a request waits for a slot or three quarters of the connections are in use: 192 of
// 256. The minimum of 1 keeps an idle server with a tiny cap from counting as busy. The slot mutex
// is released before the counter's is taken, so the two are not held together.
bool FrontServer::Busy() const {
    {
        std::lock_guard lock(slotMutex_);
        if (slotWaiters_ > 0) return true;
    }
    return counter_.Open() >= std::max(1, limits_.maxConnections * 3 / 4);
}

// Blocks without a time limit until a slot is free. The waiter is counted before the wait so that
// Busy sees the queue, and the condition is tested again after each wake-up.
void FrontServer::AcquireSlot() {
    std::unique_lock lock(slotMutex_);
    ++slotWaiters_;
    slotFree_.wait(lock, [this] { return slotsInUse_ < limits_.handlerSlots; });
    --slotWaiters_;
    ++slotsInUse_;
}

void FrontServer::ReleaseSlot() {
    {
        std::lock_guard lock(slotMutex_);
        --slotsInUse_;
    }
    // Notified after unlocking, so the woken thread can take the mutex at once. One freed slot
    // serves one waiter.
    slotFree_.notify_one();
}

// Runs one request from memory, without a socket. CheckHead is not applied and nothing is waited
// for, so the text must hold the complete request.
std::string FrontServer::ProcessBuffered(const std::string& request, const std::string& remoteAddress,
                                         bool closeConnection) {
    Peer peer{remoteAddress, 40000, "127.0.0.1", 8787};
    BufferedStream stream(request, peer);
    bool closed = false;
    AcquireSlot();
    process_request(stream, closeConnection, closed, nullptr);
    ReleaseSlot();
    // out() returns a reference, so without the move the reply would be copied.
    return std::move(stream.out());
}

// Serves one accepted connection from admission to close and owns the descriptor on every path.
// Returns false when the connection was not admitted, otherwise true, even if a request was
// refused.
bool FrontServer::process_and_close_socket(socket_t sock) {
    const Peer peer = PeerOf(sock);
    const auto accepted = Clock::now();
    // Replies and drains, but neither closes nor leaves the counter; the code after each call does
    // that. It has its own write time because the request's deadline may already be over.
    auto refuse = [&](int status, const std::string& error) {
        LogLine(fmt::format("{} from {}: {}", status, peer.ip, error));
        SendAll(sock, ErrorReply(status, error), Clock::now() + std::chrono::milliseconds(kWriteMillis));
        LingeringClose(sock);
    };

    if (int status = counter_.Enter(peer.ip); status != 0) {
        refuse(status, status == 503 ? "server busy: too many open connections"
                                     : "too many open connections from your address");
        ::close(sock);
        return false;
    }

    std::string buffer;  // bytes read and not yet used (a pipelined request may follow)
    for (int served = 0; served < limits_.keepAliveMaxCount && is_running(); ++served) {
        Clock::time_point deadline;
        // The first deadline runs from the accept, so a client that connects and stays silent uses
        // up the same time.
        if (served == 0) {
            deadline = accepted + std::chrono::milliseconds(limits_.requestMillis);
        } else if (buffer.empty()) {
            // Kept alive: wait for the next request, but give the connection up at once when the
            // server is busy or stopping.
            const auto idleUntil = Clock::now() + std::chrono::milliseconds(limits_.keepAliveMillis);
            bool readable = false;
            // Steps of 100 ms let the wait notice load or a stop soon. With keepAliveMillis at 0
            // it ends at once and the connection closes. A hang-up also counts as readable and is
            // then reported by the read below.
            while (!readable && is_running() && !Busy()) {
                int left = MillisLeft(idleUntil);
                if (left == 0) break;
                pollfd p{sock, POLLIN, 0};
                readable = poll(&p, 1, std::min(left, kPollStepMillis)) > 0;
            }
            if (!readable) break;
            deadline = Clock::now() + std::chrono::milliseconds(limits_.requestMillis);
        } else {
            deadline = Clock::now() + std::chrono::milliseconds(limits_.requestMillis);
        }

        // The head.
        std::size_t headEnd;
        bool gaveUp = false;
        while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
            // The read below asks for at most one byte beyond the limit: with 8192 allowed, the
            // buffer stops at 8193, which proves the head too large. Testing here first also keeps
            // that subtraction from wrapping.
            if (buffer.size() > limits_.maxHeadBytes) {
                refuse(431, fmt::format("request head larger than {} bytes", limits_.maxHeadBytes));
                gaveUp = true;
                break;
            }
            // Reads in slices of at most 500 ms so that a stopping server is noticed. A slice that
            // times out is not the end; the real deadline is compared separately below.
            ReadResult r =
                ReadSome(sock, buffer, limits_.maxHeadBytes + 1 - buffer.size(),
                         std::min(deadline, Clock::now() + std::chrono::milliseconds(kPollStepMillis * 5)));
            if (r == ReadResult::Closed || !is_running()) {
                gaveUp = true;
                break;
            }
            if (r == ReadResult::Timeout && Clock::now() >= deadline) {
                if (buffer.empty() && served == 0) {
                    gaveUp = true;  // connected and said nothing: no reply owed
                    break;
                }
                refuse(408, fmt::format("request not complete within {} ms", limits_.requestMillis));
                gaveUp = true;
                break;
            }
        }
        if (gaveUp) break;

        const std::string head = buffer.substr(0, headEnd + 4);  // the buffer grows below
        HeadCheck hc = CheckHead(head, limits_, bodyLimit_);
        // A refused request ends the connection, because its body may be unread and the start of
        // the next request is then unknown.
        if (hc.status != 0) {
            refuse(hc.status, hc.error);
            break;
        }
        // Sent when part of the body is still missing. A client that waits for this line would
        // otherwise hold back until the deadline.
        if (hc.expectContinue && buffer.size() < hc.headBytes + hc.bodyBytes &&
            !SendAll(sock, "HTTP/1.1 100 Continue\r\n\r\n",
                     Clock::now() + std::chrono::milliseconds(kWriteMillis)))
            break;

        // The body, under the same deadline.
        const std::size_t total = hc.headBytes + static_cast<std::size_t>(hc.bodyBytes);
        // Asks for no more than the missing bytes. Bytes of a following request can be in the
        // buffer from reading the head, and they stay there.
        while (buffer.size() < total && !gaveUp) {
            ReadResult r =
                ReadSome(sock, buffer, total - buffer.size(),
                         std::min(deadline, Clock::now() + std::chrono::milliseconds(kPollStepMillis * 5)));
            if (r == ReadResult::Closed || !is_running()) {
                gaveUp = true;
            } else if (r == ReadResult::Timeout && Clock::now() >= deadline) {
                refuse(408, fmt::format("request body not complete within {} ms", limits_.requestMillis));
                gaveUp = true;
            }
        }
        if (gaveUp) break;

        std::string request = ForwardedHead(head);
        request.append(buffer, hc.headBytes, static_cast<std::size_t>(hc.bodyBytes));
        // Done after the copy above. With a head of 200 bytes, a body of 50 and 300 in the buffer,
        // the 50 left over begin the next request.
        buffer.erase(0, total);

        // Passed on as the wish to close, so the last reply allowed on this connection can say so.
        const bool last = served + 1 >= limits_.keepAliveMaxCount;
        BufferedStream stream(request, peer);
        bool closed = false;
        AcquireSlot();
        bool ok = false;
        // Catching everything makes sure the slot is released. The connection then ends after
        // whatever output was collected.
        try {
            ok = process_request(stream, last, closed, nullptr);
        } catch (...) {
            ok = false;
        }
        ReleaseSlot();
        if (!SendAll(sock, stream.out(), Clock::now() + std::chrono::milliseconds(kWriteMillis))) break;
        if (!ok || closed || last) break;
    }

    // Every way out of the loop arrives here, which gives exactly one Leave for the successful
    // Enter.
    counter_.Leave(peer.ip);
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return true;
}

}  // namespace rov::cloud
