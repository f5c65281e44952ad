// HttpTransport in a browser: each call is one request through the page's fetch layer
// (emscripten_fetch over XMLHttpRequest), against the page's own origin in the shipped page. The
// browser keeps connections alive and bounds their number itself, so there are no worker threads
// here; a completion runs from the page's event loop on the main thread, never inside Submit.
// What the browser decides for us: TLS verification (its own trust store) and redirects (followed
// by the browser; same-origin replies are the only ones a page may read anyway).
#include <emscripten/fetch.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/services/http_transport.h"

namespace rov {

namespace {

std::string Trim(std::string s) {
    auto notSpace = [](char c) { return c != ' ' && c != '\t' && c != '\r' && c != '\n'; };
    while (!s.empty() && !notSpace(s.front())) s.erase(s.begin());
    while (!s.empty() && !notSpace(s.back())) s.pop_back();
    return s;
}

}  // namespace

struct HttpTransport::Inner {
    struct Call {
        std::shared_ptr<Inner> inner;
        HttpCall call;
        Done done;
        std::size_t maxReply = 0;
        std::vector<std::string> headerStore;
        std::vector<const char*> headerPtrs;
    };
    bool stop = false;
    std::set<emscripten_fetch_t*> inFlight;

    static void Finished(emscripten_fetch_t* f);
};

void HttpTransport::Inner::Finished(emscripten_fetch_t* f) {
    std::unique_ptr<Call> c(static_cast<Call*>(f->userData));
    auto inner = c->inner;
    inner->inFlight.erase(f);
    if (inner->stop) {
        emscripten_fetch_close(f);
        return;
    }
    HttpResult r;
    if (f->status == 0) {
        // No reply at all: network error, refused connection or the time-out.
        r.error = f->readyState == 4 ? "no reply (network error or time-out)" : "request aborted";
    } else {
        r.status = f->status;
        if (static_cast<std::size_t>(f->numBytes) > c->maxReply) {
            r.tooLarge = true;
            r.error = "reply larger than " + std::to_string(c->maxReply) + " bytes";
        } else {
            r.replied = true;
            r.body.assign(f->data, static_cast<std::size_t>(f->numBytes));
            std::size_t len = emscripten_fetch_get_response_headers_length(f);
            std::string raw(len + 1, '\0');
            emscripten_fetch_get_response_headers(f, raw.data(), raw.size());
            if (char** pairs = emscripten_fetch_unpack_response_headers(raw.c_str())) {
                for (char** p = pairs; p[0] && p[1]; p += 2) r.headers.emplace_back(Trim(p[0]), Trim(p[1]));
                emscripten_fetch_free_unpacked_response_headers(pairs);
            }
        }
    }
    emscripten_fetch_close(f);
    if (!r.replied) Log::Warning("http: {} failed: {}", DescribeCall(c->call.method, c->call.url), r.error);
    c->done(std::move(r));
}

HttpTransport::HttpTransport(HttpTransportOptions options)
    : options_(std::move(options)), inner_(std::make_shared<Inner>()) {}

HttpTransport::~HttpTransport() {
    // Calls in flight end without their completions.
    inner_->stop = true;
    for (emscripten_fetch_t* f : std::set<emscripten_fetch_t*>(inner_->inFlight)) {
        delete static_cast<Inner::Call*>(f->userData);
        f->userData = nullptr;
        emscripten_fetch_close(f);
    }
    inner_->inFlight.clear();
}

void HttpTransport::Submit(HttpCall call, Done done) {
    auto refuse = [&](const std::string& why) {
        HttpResult r;
        r.error = why;
        Log::Warning("http: {} refused: {}", DescribeCall(call.method, call.url), why);
        done(std::move(r));
    };
    if (std::string why = RefusalOf(call); !why.empty()) return refuse(why);
    if (call.method.size() >= 32) return refuse("method too long");
    if (inner_->stop) return refuse("transport stopped");
    if (inner_->inFlight.size() >= options_.maxQueuedCalls) return refuse("too many calls queued");

    auto c = std::make_unique<Inner::Call>();
    c->inner = inner_;
    c->call = std::move(call);
    c->done = std::move(done);
    c->maxReply = c->call.maxReplyBytes ? c->call.maxReplyBytes : options_.maxReplyBytes;
    for (const auto& [name, value] : c->call.headers) {
        c->headerStore.push_back(name);
        c->headerStore.push_back(value);
    }
    for (const auto& s : c->headerStore) c->headerPtrs.push_back(s.c_str());
    c->headerPtrs.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strncpy(attr.requestMethod, c->call.method.c_str(), sizeof attr.requestMethod - 1);
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_REPLACE;
    auto timeout = c->call.timeout.count() > 0 ? c->call.timeout : options_.requestTimeout;
    attr.timeoutMSecs = static_cast<unsigned long>(timeout.count());
    attr.requestHeaders = c->headerPtrs.data();
    if (!c->call.body.empty()) {
        attr.requestData = c->call.body.data();
        attr.requestDataSize = c->call.body.size();
    }
    attr.onsuccess = &Inner::Finished;
    attr.onerror = &Inner::Finished;
    Inner::Call* raw = c.release();
    attr.userData = raw;
    emscripten_fetch_t* f = emscripten_fetch(&attr, raw->call.url.c_str());
    if (f) inner_->inFlight.insert(f);
}

}  // namespace rov
