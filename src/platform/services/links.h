#pragma once
// Invitation links: long links that open the game (or its store page) and carry a deep link, and
// the event that hands a received deep link to the game.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace rov {

struct LongLinkParameters {
    std::string domainUriPrefix;  // e.g. "https://example.page.link"
    std::string link;             // the deep link the game receives
    std::string packageName;      // the application that opens the link
    std::string fallbackUrl;      // where the link leads when the application is not installed
    int minimumVersion = 0;       // lowest application version code that understands the link
};

class InvitationLinks {
  public:
    using Handler = std::function<void(const std::string& deepLink)>;
    virtual ~InvitationLinks() = default;
    // The long form of a link; no shortening service is involved. Empty when unavailable.
    virtual std::string BuildLongLink(const LongLinkParameters& parameters) const = 0;
    // Handlers run on the main thread. A link received before anyone subscribed (the one that
    // launched the game) is delivered to the first subscriber. Returns a token for Unsubscribe.
    virtual int SubscribeReceived(Handler handler) = 0;
    virtual void UnsubscribeReceived(int token) = 0;
};

// The long link shared by the implementations:
// prefix + "/?link=" + enc(link) + "&apn=" + enc(package) + "&afl=" + enc(fallback) + "&amv=" + N.
std::string ComposeLongLink(const LongLinkParameters& parameters);
// Percent-encodes everything but unreserved characters (RFC 3986).
std::string PercentEncode(std::string_view text);

// Subscribers and buffered links behind SubscribeReceived; thread-safe, delivers on the main thread.
class LinkEventHub {
  public:
    LinkEventHub();
    int Subscribe(InvitationLinks::Handler handler);
    void Unsubscribe(int token);
    // Delivers `deepLink` to every subscriber at the next drain, or keeps it for the first one.
    void Raise(std::string deepLink);

  private:
    struct Inner;
    std::shared_ptr<Inner> inner_;
};

}  // namespace rov
