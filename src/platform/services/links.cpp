/*
 * Builds long invitation links and hands received deep links to subscribers. Raise keeps a link
 * while there are no handlers and otherwise posts it to the main thread; Subscribe claims what was
 * kept and posts it for the new handler alone. Posted work holds only a weak reference to the
 * hub's state, so it does nothing once that state is gone.
 */
#include "platform/services/links.h"

#include <mutex>
#include <utility>
#include <vector>

#include "platform/services/dispatch.h"

namespace rov {

std::string PercentEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Unsigned, so that a byte of 0x80 or more gives a hex index of 8 to 15 and not a negative
        // one; '/' is 0x2F and becomes "%2F".
        auto u = static_cast<unsigned char>(c);
        bool unreserved = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                          c == '-' || c == '_' || c == '.' || c == '~';
        if (unreserved) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(hex[u >> 4]);
            out.push_back(hex[u & 0x0f]);
        }
    }
    return out;
}

std::string ComposeLongLink(const LongLinkParameters& p) {
    std::string prefix = p.domainUriPrefix;
    while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
    // Values are encoded so that an '&' or '=' inside them cannot end the field: "a=1&b" is
    // written "a%3D1%26b".
    std::string out = prefix + "/?link=" + PercentEncode(p.link);
    if (!p.packageName.empty()) out += "&apn=" + PercentEncode(p.packageName);
    if (!p.fallbackUrl.empty()) out += "&afl=" + PercentEncode(p.fallbackUrl);
    if (p.minimumVersion > 0) out += "&amv=" + std::to_string(p.minimumVersion);
    return out;
}

struct LinkEventHub::Inner {
    std::mutex mutex;
    int nextToken = 1;
    std::map<int, InvitationLinks::Handler> handlers;
    std::vector<std::string> unclaimed;
};

LinkEventHub::LinkEventHub() : inner_(std::make_shared<Inner>()) {}

int LinkEventHub::Subscribe(InvitationLinks::Handler handler) {
    std::vector<std::string> pending;
    int token;
    {
        std::lock_guard<std::mutex> lock(inner_->mutex);
        token = inner_->nextToken++;
        inner_->handlers[token] = std::move(handler);
        // Registering and claiming share one lock, so a link raised at the same time is either
        // taken here or finds the new handler, not both.
        pending.swap(inner_->unclaimed);
    }
    // Looked up when the main thread runs the delivery: a handler unsubscribed meanwhile is not called.
    std::weak_ptr<Inner> weak = inner_;
    for (auto& link : pending) {
        MainThreadDispatcher::Post([weak, token, link] {
            auto inner = weak.lock();
            if (!inner) return;
            InvitationLinks::Handler h;
            {
                std::lock_guard<std::mutex> lock(inner->mutex);
                auto it = inner->handlers.find(token);
                if (it != inner->handlers.end()) h = it->second;
            }
            if (h) h(link);
        });
    }
    return token;
}

void LinkEventHub::Unsubscribe(int token) {
    std::lock_guard<std::mutex> lock(inner_->mutex);
    inner_->handlers.erase(token);
}

void LinkEventHub::Raise(std::string deepLink) {
    {
        std::lock_guard<std::mutex> lock(inner_->mutex);
        if (inner_->handlers.empty()) {
            inner_->unclaimed.push_back(std::move(deepLink));
            return;
        }
    }
    std::weak_ptr<Inner> weak = inner_;
    MainThreadDispatcher::Post([weak, link = std::move(deepLink)] {
        auto inner = weak.lock();
        if (!inner) return;
        // Handlers are copied and run outside the lock; one that subscribes or unsubscribes would
        // otherwise block on the mutex its own thread holds.
        std::vector<InvitationLinks::Handler> run;
        {
            std::lock_guard<std::mutex> lock(inner->mutex);
            for (auto& [token, h] : inner->handlers) run.push_back(h);
        }
        for (auto& h : run) {
            if (h) h(link);
        }
    });
}

}  // namespace rov
