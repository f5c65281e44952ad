/*
 * Uploads and downloads whole files under the backend's /files/ path, with the cloud token. Both
 * directions first reduce the location to a store path, and a bad path or an oversized upload
 * faults without a request. Refusals by the backend are logged; transport failures only fault the
 * task.
 */
#include "platform/services/http/file_store.h"

#include <utility>

#include "platform/services/http/session.h"

namespace rov {

using namespace http_internal;
using nlohmann::json;

HttpFileStore::HttpFileStore(std::shared_ptr<HttpSession> session) : session_(std::move(session)) {}

std::optional<std::string> HttpFileStore::StorePath(const std::string& location) {
    std::string p = location;
    if (auto scheme = p.find("://"); scheme != std::string::npos) {
        auto slash = p.find('/', scheme + 3);
        if (slash == std::string::npos) return std::nullopt;
        p = p.substr(slash + 1);
    }
    while (!p.empty() && p.front() == '/') p.erase(0, 1);
    // Removed once only: "files/files/a" becomes "files/a".
    if (p.rfind("files/", 0) == 0) p.erase(0, 6);
    if (p.empty()) return std::nullopt;
    std::size_t count = 0;
    std::size_t start = 0;
    while (true) {
        auto end = p.find('/', start);
        std::string seg = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Eight segments pass; the ninth makes the path invalid.
        if (!IsSegment(seg, true) || ++count > 8) return std::nullopt;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return p;
}

Task<Unit> HttpFileStore::PutBytes(const std::string& path, Bytes data) {
    auto store = StorePath(path);
    if (!store) return Task<Unit>::FromError("invalid file path: " + Printable(path));
    // A file of exactly the limit is still accepted.
    if (data.size() > session_->Options().maxUploadBytes) {
        return Task<Unit>::FromError("file for " + *store + " larger than " +
                                     std::to_string(session_->Options().maxUploadBytes) + " bytes");
    }
    HttpCall call = session_->Call("PUT", "/files/" + *store);
    call.body.assign(data.begin(), data.end());
    call.headers.emplace_back("Content-Type", "application/octet-stream");
    TaskCompletionSource<Unit> promise;
    Task<Unit> task = promise.GetTask();
    session_->SendAuthorised(TokenKind::Cloud, std::move(call), true,
                             [promise, shown = *store](HttpSession&, const HttpResult& r) mutable {
                                 if (Succeeded(r)) return void(promise.SetResult(Unit{}));
                                 std::string why = ReplyError(r);
                                 if (r.replied)
                                     Log::Warning("file store: upload of {} refused: {}", shown, why);
                                 promise.SetException(std::move(why));
                             });
    return task;
}

Task<Bytes> HttpFileStore::GetBytes(const std::string& path, std::size_t maxBytes) {
    auto store = StorePath(path);
    if (!store) return Task<Bytes>::FromError("invalid file path: " + Printable(path));
    HttpCall call = session_->Call("GET", "/files/" + *store);
    // The smaller of the caller's and the transport's limits, but at least 1. With maxBytes 0 a
    // one-byte reply can thus arrive, and the callback's own size check refuses it, while an empty
    // file succeeds.
    call.maxReplyBytes =
        std::max<std::size_t>(1, std::min(maxBytes, session_->Options().transport.maxReplyBytes));
    TaskCompletionSource<Bytes> promise;
    Task<Bytes> task = promise.GetTask();
    session_->SendAuthorised(
        TokenKind::Cloud, std::move(call), true,
        [promise, shown = *store, maxBytes](HttpSession&, HttpResult r) mutable {
            if (r.tooLarge || (Succeeded(r) && r.body.size() > maxBytes)) {
                Log::Warning("file store: {} refused, larger than {} bytes", shown, maxBytes);
                return void(promise.SetException("file at " + shown + " exceeds the size limit of " +
                                                 std::to_string(maxBytes) + " bytes"));
            }
            if (Succeeded(r)) return void(promise.SetResult(Bytes(r.body.begin(), r.body.end())));
            // The error has to begin with kNoFileError, because IsNoFileError looks for it at the
            // start to tell a missing file from a failed download.
            if (r.replied && r.status == 404)
                return void(promise.SetException(std::string(kNoFileError) + shown));
            std::string why = ReplyError(r);
            if (r.replied) Log::Warning("file store: download of {} refused: {}", shown, why);
            promise.SetException(std::move(why));
        });
    return task;
}

}  // namespace rov
