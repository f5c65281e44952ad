/*
 * Turns each read and write of a database path into one HTTP call and lets them through one at a
 * time. GetValue and SetValue check the path, build the request and hand the queue a function that
 * sends it with the cloud token; the reply handler frees the queue, then settles the caller's
 * task. Pump is the one place a call starts: it runs after a call is added, after one finishes and
 * when the database goes online. Reply handlers hold the queue weakly, so a late reply finds
 * either a live queue or none.
 */
#include "platform/services/http/realtime_database.h"

#include <utility>

#include "platform/services/http/session.h"

namespace rov {

using namespace http_internal;
using nlohmann::json;

namespace {
// Keys "users" and "u1" give "/db/users/u1.json". Each key is encoded by itself, so the slashes
// put between them stay separators; no keys at all give "/db/.json".
std::string DatabaseUrlPath(const std::vector<std::string>& keys) {
    std::string out = "/db/";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i) out += "/";
        out += PercentEncode(keys[i]);
    }
    return out + ".json";
}
}  // namespace

// Database calls in order, one in flight. A call is a function that sends it and runs `finished`
// once its reply is in (before its task is finished, so calls made by continuations queue up
// behind the ones already waiting).
struct HttpRealtimeDatabase::Queue : std::enable_shared_from_this<HttpRealtimeDatabase::Queue> {
    using Start = std::function<void(std::function<void()> finished)>;
    std::mutex mutex;
    bool online = true;
    bool busy = false;
    std::size_t limit = 0;
    std::deque<Start> waiting;

    bool Add(Start start) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Counts the waiting calls, not the one in flight: with a limit of 1 and the queue
            // online, one call runs, a second waits and a third is refused.
            if (waiting.size() >= limit) return false;
            waiting.push_back(std::move(start));
        }
        Pump();
        return true;
    }
    void Pump() {
        Start next;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!online || busy || waiting.empty()) return;
            busy = true;
            next = std::move(waiting.front());
            waiting.pop_front();
        }
        std::weak_ptr<Queue> weak = weak_from_this();
        // Started with the mutex released: without a cloud token the reply handler runs inside
        // this very call, and `finished` locks the same mutex and pumps again.
        next([weak] {
            auto self = weak.lock();
            if (!self) return;
            {
                std::lock_guard<std::mutex> lock(self->mutex);
                self->busy = false;
            }
            self->Pump();
        });
    }
};

HttpRealtimeDatabase::HttpRealtimeDatabase(std::shared_ptr<HttpSession> session)
    : session_(std::move(session)), queue_(std::make_shared<Queue>()) {
    // With a limit of 0, Add would refuse even the first call on an idle queue, since it checks
    // before pumping.
    queue_->limit = std::max<std::size_t>(1, session_->Options().maxQueuedDatabaseCalls);
}

HttpRealtimeDatabase::~HttpRealtimeDatabase() {
    std::deque<Queue::Start> dropped;
    {
        std::lock_guard<std::mutex> lock(queue_->mutex);
        dropped.swap(queue_->waiting);
    }
    // Destroyed here, outside the lock: the waiting calls' tasks end cancelled.
}

void HttpRealtimeDatabase::GoOnline() {
    {
        std::lock_guard<std::mutex> lock(queue_->mutex);
        queue_->online = true;
    }
    queue_->Pump();
}

void HttpRealtimeDatabase::GoOffline() {
    // A call in flight still completes; the Pump that follows it then stops at the `online` check.
    std::lock_guard<std::mutex> lock(queue_->mutex);
    queue_->online = false;
}

Task<json> HttpRealtimeDatabase::GetValue(const std::string& path) {
    auto keys = SplitDatabasePath(path);
    if (!keys) return Task<json>::FromError("invalid database path: " + Printable(path));
    TaskCompletionSource<json> promise;
    Task<json> task = promise.GetTask();
    HttpCall call = session_->Call("GET", DatabaseUrlPath(*keys));
    bool queued = queue_->Add(
        [session = session_, call, promise, shown = Printable(path)](std::function<void()> finished) mutable {
            session->SendAuthorised(
                TokenKind::Cloud, call, true,
                [promise, shown, finished = std::move(finished)](HttpSession&, const HttpResult& r) mutable {
                    finished();
                    if (!Succeeded(r)) {
                        std::string why = ReplyError(r);
                        if (r.replied) Log::Warning("database: read of {} refused: {}", shown, why);
                        return void(promise.SetException(std::move(why)));
                    }
                    json value = ParseJson(r.body);
                    // A body of `null` is valid JSON and becomes a null result; text that does not
                    // parse is what comes back discarded.
                    if (value.is_discarded()) {
                        Log::Error("database: read of {}: reply is not JSON", shown);
                        return void(promise.SetException("database reply is not JSON"));
                    }
                    promise.SetResult(std::move(value));
                });
        });
    if (!queued) promise.SetException("too many database calls waiting");
    return task;
}

Task<Unit> HttpRealtimeDatabase::SetValue(const std::string& path, const json& value) {
    auto keys = SplitDatabasePath(path);
    if (!keys) return Task<Unit>::FromError("invalid database path: " + Printable(path));
    HttpCall call = session_->Call("PUT", DatabaseUrlPath(*keys));
    // The value is serialised now, before anything is queued, so later changes to it do not reach
    // a waiting call. Text in it that is not UTF-8 makes the serialiser throw.
    try {
        call = HttpSession::WithJson(std::move(call), value);
    } catch (const json::exception&) {
        return Task<Unit>::FromError("value for " + Printable(path) + " is not valid UTF-8");
    }
    TaskCompletionSource<Unit> promise;
    Task<Unit> task = promise.GetTask();
    bool queued = queue_->Add(
        [session = session_, call, promise, shown = Printable(path)](std::function<void()> finished) mutable {
            session->SendAuthorised(
                TokenKind::Cloud, call, true,
                [promise, shown, finished = std::move(finished)](HttpSession&, const HttpResult& r) mutable {
                    finished();
                    if (Succeeded(r)) return void(promise.SetResult(Unit{}));
                    std::string why = ReplyError(r);
                    if (r.replied) Log::Warning("database: write of {} refused: {}", shown, why);
                    promise.SetException(std::move(why));
                });
        });
    if (!queued) promise.SetException("too many database calls waiting");
    return task;
}

}  // namespace rov
