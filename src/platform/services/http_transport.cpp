/*
 * Runs HTTP calls through libcurl on worker threads fed by one queue. Submit either queues a call
 * or finishes it at once with a refusal; a worker in Loop takes the oldest job, Perform turns it
 * into an HttpResult, and the job's completion receives that result. Queue, stop flag and options
 * sit in Inner, which each worker co-owns, so they outlive the HttpTransport when its last owner
 * lets go inside a completion. The mutex guards the queue; the stop flag is set under it but also
 * read without it, for instance by the progress callback.
 */
#include "platform/services/http_transport.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/log.h"

namespace rov {

namespace {

// libcurl's global setup runs once per process, however many transports are created, and has to be
// done before worker threads use the library.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Collects one reply body; overflow records that OnBody itself ended the transfer, which libcurl's
// write error alone would not tell.
struct BodySink {
    std::string* out;
    std::size_t max;
    bool overflow = false;
};

struct HeaderSink {
    HttpHeaders* out;
    std::size_t max;
    std::size_t used = 0;
    bool overflow = false;
};

// Takes a chunk whole or not at all: with max 10 and 8 bytes held, 2 more fit, while 3 more would
// make 11 and abort.
std::size_t OnBody(char* data, std::size_t size, std::size_t n, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    std::size_t len = size * n;
    if (sink->out->size() + len > sink->max) {
        sink->overflow = true;
        return 0;  // aborts the transfer with a write error
    }
    sink->out->append(data, len);
    return len;
}

std::string Trim(std::string s) {
    auto notSpace = [](char c) { return c != ' ' && c != '\t' && c != '\r' && c != '\n'; };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

// libcurl calls this once per header line. The used count is not reset by a new status line, so
// interim replies count towards the bound although their headers are discarded.
std::size_t OnHeader(char* data, std::size_t size, std::size_t n, void* user) {
    auto* sink = static_cast<HeaderSink*>(user);
    std::size_t len = size * n;
    sink->used += len;
    if (sink->used > sink->max) {
        sink->overflow = true;
        return 0;
    }
    std::string line(data, len);
    if (line.rfind("HTTP/", 0) == 0) {
        sink->out->clear();  // a new status line: only the final reply's headers count
        return len;
    }
    // Splits at the first colon, so a value may hold more of them; the blank line ending the
    // headers has none and is skipped.
    auto colon = line.find(':');
    if (colon != std::string::npos && colon > 0) {
        sink->out->emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    }
    return len;
}

// A non-zero return makes libcurl abort, which is how the destructor ends transfers in flight.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(user)->load(std::memory_order_relaxed) ? 1 : 0;
}

// At least 1, because libcurl reads a zero total time-out as no limit and a zero connect time-out
// as its own default.
long Millis(std::chrono::milliseconds ms) {
    return static_cast<long>(std::max<std::chrono::milliseconds::rep>(1, ms.count()));
}

}  // namespace

struct HttpTransport::Inner {
    struct Job {
        HttpCall call;
        Done done;
    };
    HttpTransportOptions options;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> queue;
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;

    HttpResult Perform(CURL* h, const HttpCall& call);
    static void Loop(const std::shared_ptr<Inner>& inner);
};

// Carries out one call, blocking the worker until it ends. The sinks and errbuf are locals that
// the handle points to, so they must stay alive while curl_easy_perform runs.
HttpResult HttpTransport::Inner::Perform(CURL* h, const HttpCall& call) {
    HttpResult r;
    // Clears the options of the previous call, with their pointers to its dead locals, but keeps
    // open connections for reuse.
    curl_easy_reset(h);
    char errbuf[CURL_ERROR_SIZE] = {0};
    const std::size_t maxBody = call.maxReplyBytes ? call.maxReplyBytes : options.maxReplyBytes;
    auto total = call.timeout.count() > 0 ? call.timeout : options.requestTimeout;
    auto connect = call.connectTimeout.count() > 0 ? call.connectTimeout : options.connectTimeout;
    // With the default connect limit of 3000 ms and a call timeout of 1000 ms, connecting gets
    // 1000 ms.
    connect = std::min(connect, total);
    BodySink body{&r.body, maxBody};
    HeaderSink headers{&r.headers, options.maxReplyHeaderBytes};

    curl_easy_setopt(h, CURLOPT_URL, call.url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, Millis(connect));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, Millis(total));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, options.caFile.c_str());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &headers);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &stop);
    // A reply larger than the bound is refused as it streams in; one announcing its size is refused
    // before its body arrives.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBody));

    if (call.method == "GET") {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else if (call.method == "HEAD") {
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else {
        // POSTFIELDS alone would make this a POST; CUSTOMREQUEST replaces the method word, so PUT
        // or DELETE carry a body the same way. libcurl does not copy the body, and the explicit
        // size lets it hold zero bytes.
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, call.method.c_str());
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, call.body.data());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(call.body.size()));
    }
    curl_slist* list = curl_slist_append(nullptr, "Expect:");  // no 100-continue round trip
    for (const auto& [name, value] : call.headers) {
        std::string header = name;
        header.append(": ").append(value);
        list = curl_slist_append(list, header.c_str());
    }
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, list);

    CURLcode rc = curl_easy_perform(h);
    curl_slist_free_all(list);
    if (rc == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        r.replied = true;
        r.status = static_cast<int>(status);
        return r;
    }
    r.body.clear();
    r.headers.clear();
    // The overflow flags are tested before the general codes, since an abort from a callback
    // arrives here only as a write error.
    if (body.overflow || rc == CURLE_FILESIZE_EXCEEDED) {
        r.tooLarge = true;
        r.error = "reply larger than " + std::to_string(maxBody) + " bytes";
    } else if (headers.overflow) {
        r.tooLarge = true;
        r.error = "reply headers larger than " + std::to_string(options.maxReplyHeaderBytes) + " bytes";
    } else if (rc == CURLE_OPERATION_TIMEDOUT) {
        r.error = "timed out after " + std::to_string(total.count()) + " ms" +
                  (errbuf[0] ? std::string(": ") + errbuf : "");
    } else {
        r.error = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(rc));
    }
    return r;
}

void HttpTransport::Inner::Loop(const std::shared_ptr<Inner>& inner) {
    CURL* h = curl_easy_init();
    while (true) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(inner->mutex);
            inner->wake.wait(lock, [&] { return inner->stop.load() || !inner->queue.empty(); });
            // Stop wins over queued work, so a worker does not start another job during shutdown.
            if (inner->stop.load()) break;
            job = std::move(inner->queue.front());
            inner->queue.pop_front();
        }
        HttpResult result;
        if (h) {
            result = inner->Perform(h, job.call);
        } else {
            result.error = "could not create a transfer handle";
        }
        if (inner->stop.load()) break;  // dropping `job` cancels the task it would finish
        if (!result.replied) {
            Log::Warning("http: {} failed: {}", DescribeCall(job.call.method, job.call.url), result.error);
        }
        // An exception leaving a thread function would terminate the process.
        try {
            job.done(std::move(result));
        } catch (const std::exception& e) {
            Log::Error("http: completion threw: {}", e.what());
        } catch (...) {
            Log::Error("http: completion threw a non-standard exception");
        }
    }
    if (h) curl_easy_cleanup(h);
}

HttpTransport::HttpTransport(HttpTransportOptions options)
    : options_(std::move(options)), inner_(std::make_shared<Inner>()) {
    GlobalInit();
    options_.workerThreads = std::clamp(options_.workerThreads, 1, 64);
    // A limit of 0 would refuse every call, as even an empty queue has size 0 >= 0.
    if (options_.maxQueuedCalls == 0) options_.maxQueuedCalls = 1;
    if (options_.maxReplyBytes == 0) options_.maxReplyBytes = HttpTransportOptions{}.maxReplyBytes;
    if (options_.maxReplyHeaderBytes == 0)
        options_.maxReplyHeaderBytes = HttpTransportOptions{}.maxReplyHeaderBytes;
    if (options_.requestTimeout.count() <= 0) options_.requestTimeout = std::chrono::milliseconds(8000);
    if (options_.connectTimeout.count() <= 0) options_.connectTimeout = std::chrono::milliseconds(3000);
    // Must precede the threads, which read these options without a lock.
    inner_->options = options_;
    for (int i = 0; i < options_.workerThreads; ++i) {
        inner_->threads.emplace_back([inner = inner_] { Inner::Loop(inner); });
    }
}

HttpTransport::~HttpTransport() {
    std::deque<Inner::Job> dropped;
    {
        // Setting stop under the mutex closes the gap between a worker's test of the condition and
        // its sleep, where the notification could be lost.
        std::lock_guard<std::mutex> lock(inner_->mutex);
        inner_->stop.store(true);
        dropped.swap(inner_->queue);
    }
    inner_->wake.notify_all();
    for (auto& t : inner_->threads) {
        // The last owner may be a completion on one of our own workers: that one ends by itself.
        if (t.get_id() == std::this_thread::get_id()) {
            t.detach();
        } else {
            t.join();
        }
    }
    // `dropped` goes out of scope here: its promises cancel their tasks, outside the lock.
}

void HttpTransport::Submit(HttpCall call, Done done) {
    auto refuse = [&](const std::string& why) {
        HttpResult r;
        r.error = why;
        Log::Warning("http: {} refused: {}", DescribeCall(call.method, call.url), why);
        done(std::move(r));
    };
    if (std::string why = RefusalOf(call); !why.empty()) return refuse(why);
    {
        std::lock_guard<std::mutex> lock(inner_->mutex);
        if (inner_->stop.load()) {
            // Falls through to refuse below, outside the lock.
        } else if (inner_->queue.size() >= options_.maxQueuedCalls) {
            // Refused below, outside the lock.
        } else {
            // Moved only on acceptance; refuse still needs call and done on the other paths.
            inner_->queue.push_back(Inner::Job{std::move(call), std::move(done)});
            inner_->wake.notify_one();
            return;
        }
    }
    refuse(inner_->stop.load() ? "transport stopped" : "too many calls waiting");
}

}  // namespace rov
