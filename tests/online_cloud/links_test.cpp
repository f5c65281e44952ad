/*
 * Follows an invitation from the text of a link to the inviter id kept in
 * connection->referralUserID, and from an inviter id back to a link that can be shared. GetParams
 * turns the query into a map, OnDynamicLink takes the inviter out of a link, and the link service
 * holds a received link until somebody subscribes. The last cases check the --link option and the
 * invitation settings. Those settings are shared by the whole process, so a case that loads a file
 * of its own must be followed by a load of the default one.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "app/identity.h"
#include "app/launch_links.h"
#include "app/options.h"
#include "cloud_fixture.h"
#include "online/dynamic_link.h"
#include "online/invitation_link.h"
#include "online/online_settings.h"

using namespace rov;
using rov::testing::OnlineCloudTest;
using Params = std::map<std::string, std::string>;

namespace {

// Params{} means that nothing in the text matched, std::nullopt that the call gave up; the two
// answers must stay apart.
TEST(GetParams, ReadsTheQueryAsTheLinkServiceHandsItOver) {
    struct Case {
        const char* uri;
        std::optional<Params> want;
    };
    // The text is split first and decoded afterwards, so a%26b=c%3Dd gives the name a&b and the
    // value c=d instead of two parameters. A '#' ends the value before it, but the scan goes on
    // and still finds b=2 after #frag. A plus sign and a cut-off escape such as %2 stay as
    // written, and a parameter with an empty name is passed over.
    const Case cases[] = {
        // The deep link of an invitation: the store page's id runs up to the inviter part.
        {"https://store.example/details?id=x/&invitedby=abc", Params{{"id", "x/"}, {"invitedby", "abc"}}},
        {"https://a.example/?name=Ana%20Maria&x=1", Params{{"name", "Ana Maria"}, {"x", "1"}}},
        {"https://a.example/?a%26b=c%3Dd", Params{{"a&b", "c=d"}}},
        // A parameter without '=' is not matched; the next one still is.
        {"https://a.example/?flag&b=2", Params{{"b", "2"}}},
        {"https://a.example/?a=1#frag&b=2", Params{{"a", "1"}, {"b", "2"}}},
        {"https://a.example/?a=&b=2", Params{{"a", ""}, {"b", "2"}}},
        // A value stops at '=': the rest is not a parameter of its own.
        {"https://a.example/?a=1=2&b=3", Params{{"a", "1"}, {"b", "3"}}},
        {"https://a.example/?a=x+y%2", Params{{"a", "x+y%2"}}},
        {"https://a.example/path/only", Params{}},
        {"", Params{}},
        {"?=v&k=w", Params{{"k", "w"}}},
        // The same name twice, also once decoded, fails the whole call.
        {"https://a.example/?a=1&a=2", std::nullopt},
        {"https://a.example/?a=1&%61=2", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        EXPECT_EQ(GetParams(c.uri), c.want);
    }
}

TEST(GetParams, RefusesAnAddressTooLongToBeALink) {
    LogCapture log;
    // The 21 characters before the padding push this one over kMaxLinkBytes. The string of
    // question marks below is exactly that long and is still parsed, so the limit itself is
    // allowed.
    std::string uri = "https://a.example/?a=" + std::string(kMaxLinkBytes, 'x');
    EXPECT_EQ(GetParams(uri), std::nullopt);
    EXPECT_EQ(log.Count("invitation link refused"), 1);
    // Many starts with no '=' stay cheap and find nothing.
    EXPECT_EQ(GetParams(std::string(kMaxLinkBytes, '?')), Params{});
}

class DynamicLinkTest : public OnlineCloudTest {};

TEST_F(DynamicLinkTest, AReceivedLinkNamesTheInviterOnlyWhenItCanBeRead) {
    struct Case {
        const char* what;
        std::string url;
        std::string referralAfter;
        // A link without an inviter is ordinary and stays silent, while one whose inviter can't be
        // used leaves one line in the log.
        int logLines;
    };
    // The id is judged after decoding: A%2Freferrals%2FB becomes A/referrals/B, and its slashes
    // would lead to a different node once it is joined into a users/RefDb path.
    const Case cases[] = {
        {"invitation", "https://store.example/details?id=com.rovanta.game/&invitedby=Inv1", "Inv1", 0},
        {"no inviter in it", "https://store.example/details?id=com.rovanta.game", "Before", 0},
        {"inviter twice", "https://s.example/?invitedby=A&invitedby=B", "Before", 1},
        {"id that would leave its node", "https://s.example/?invitedby=A%2Freferrals%2FB", "Before", 1},
        {"empty id", "https://s.example/?invitedby=", "Before", 1},
        {"id with a dot", "https://s.example/?invitedby=a.b", "Before", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set again for each case, so that a refused link shows as an id left untouched, not as
        // one cleared or carried over.
        connection->referralUserID = "Before";
        LogCapture log;
        connection->OnDynamicLink(c.url);
        EXPECT_EQ(connection->referralUserID, c.referralAfter);
        EXPECT_EQ(static_cast<int>(log.lines().size()), c.logLines);
    }
}

TEST_F(DynamicLinkTest, TheSharedLinkCarriesTheInviterBackToTheGame) {
    const LongLinkParameters p = InvitationLink::CreateDynamicLinkComponents("Inv42");
    const InvitationLinkSettings& s = OnlineSettings::Get().invitationLink;
    // The store page has a query of its own, so the inviter is added with '&'. The slash before it
    // ends up in the id's value, as in the first GetParams case, and not in the inviter's.
    EXPECT_EQ(p.link, s.storePage + "/&invitedby=Inv42");
    EXPECT_EQ(p.domainUriPrefix, s.domainUriPrefix);
    EXPECT_EQ(p.fallbackUrl, s.storePage);
    EXPECT_EQ(p.packageName, app::kIdentifier);
    EXPECT_EQ(p.minimumVersion, 67);

    // The installed link service composes the long form; its query holds the Android parameters.
    ScopedServices withLinks([] {
        Services s = Services::Offline();
        s.links = std::make_shared<app::LaunchInvitationLinks>();
        return s;
    }());
    const std::string link = InvitationLink::CreateAndDisplayLongLink("Inv42");
    ASSERT_EQ(link.rfind(s.domainUriPrefix + "/?link=", 0), 0u) << link;
    const auto params = GetParams(link);
    ASSERT_TRUE(params);
    // The deep link has an '&' of its own and comes back whole only because it was escaped inside
    // the outer query. Unescaped, its '&invitedby=' would end the link value early and become an
    // outer parameter.
    EXPECT_EQ(params->at("link"), p.link);
    EXPECT_EQ(params->at("apn"), app::kIdentifier);
    EXPECT_EQ(params->at("afl"), s.storePage);
    EXPECT_EQ(params->at("amv"), "67");

    // Opened on another device, the deep link it carries reaches the handler.
    connection->OnDynamicLink(app::LaunchInvitationLinks::DeepLinkOf(link));
    EXPECT_EQ(connection->referralUserID, "Inv42");
}

TEST_F(DynamicLinkTest, WithAnOfflineLinkServiceTheLinkIsStillComposed) {
    ScopedServices offline(Services::Offline());
    const std::string link = InvitationLink::CreateAndDisplayLongLink("Inv1");
    EXPECT_EQ(link, ComposeLongLink(InvitationLink::CreateDynamicLinkComponents("Inv1")));
}

TEST_F(DynamicLinkTest, TheStartLinkWaitsForTheFirstSubscriberAndReachesItOnce) {
    app::LaunchInvitationLinks links;
    links.Receive("https://store.example/details?id=g/&invitedby=Early");
    // Gives the delivery its chance to get lost: the link has to outlast this with nobody
    // listening.
    ASSERT_TRUE(fakes.Settle());
    std::vector<std::string> got;
    const int token = links.SubscribeReceived([&](const std::string& l) { got.push_back(l); });
    ASSERT_TRUE(fakes.Settle());
    EXPECT_EQ(got, std::vector<std::string>{"https://store.example/details?id=g/&invitedby=Early"});

    // A later link goes to the subscriber; nothing after it unsubscribed.
    links.Receive("https://invite.example/?link=https%3A%2F%2Fs.example%2F%3Finvitedby%3DLate&apn=g");
    // This link came in the long form, and the subscriber gets just the deep link inside it,
    // decoded and without the apn part.
    ASSERT_TRUE(fakes.Settle());
    links.UnsubscribeReceived(token);
    links.Receive("https://store.example/?invitedby=Gone");
    ASSERT_TRUE(fakes.Settle());
    EXPECT_EQ(got, (std::vector<std::string>{"https://store.example/details?id=g/&invitedby=Early",
                                             "https://s.example/?invitedby=Late"}));
}

TEST(LinkOption, TakesOnlyAnAddressALinkServiceCouldHandOver) {
    // Plain http is accepted as well as https; a space, a line break, another scheme, an empty
    // value or more than 5000 characters is refused.
    const std::pair<std::string, bool> cases[] = {
        {"https://invite.rovanta.example/?link=https%3A%2F%2Fs.example%2F%3Finvitedby%3DA", true},
        {"http://127.0.0.1:8787/?invitedby=A", true},
        {"ftp://x.example/?invitedby=A", false},
        {"https://x.example/?invitedby=A B", false},
        {"https://x.example/?invitedby=A\nB", false},
        {"", false},
        {"https://x.example/?a=" + std::string(5000, 'x'), false},
    };
    for (const auto& [link, ok] : cases) {
        SCOPED_TRACE(link.substr(0, 60));
        const auto r = app::ParseOptions({"--link", link});
        EXPECT_EQ(r.error.empty(), ok) << r.error;
        if (ok) {
            EXPECT_EQ(r.options.link, link);
        } else {
            EXPECT_NE(r.error.find("--link"), std::string::npos);
        }
    }
}

class InvitationSettingsTest : public ::testing::Test {
  protected:
    // The built-in invitation settings take the package id the game hands the engine at start.
    void SetUp() override { app::HandIdentityToEngine(); }
    // Without this load, the values of a temporary file would stay in force for whatever test runs
    // next in the process.
    void TearDown() override { OnlineSettings::Load(OnlineSettings::DefaultPath()); }
    static constexpr const char* kClock =
        R"("realClock":{"name":"n","url":"/time","timeFormat":"yyyy-MM-dd'T'HH:mm:ss.ffffffzzz"})";
};

TEST_F(InvitationSettingsTest, ShippedFileHasHttpAddressesAndTheApplicationsPackage) {
    LogCapture log;
    ASSERT_TRUE(OnlineSettings::Load(OnlineSettings::DefaultPath()));
    EXPECT_TRUE(log.lines().empty());
    const InvitationLinkSettings& s = OnlineSettings::Get().invitationLink;
    EXPECT_EQ(s.domainUriPrefix.rfind("https://", 0), 0u);
    EXPECT_NE(s.storePage.find(std::string("?id=") + app::kIdentifier), std::string::npos) << s.storePage;
    EXPECT_EQ(s.packageName, app::kIdentifier);
}

TEST_F(InvitationSettingsTest, BadSectionsFallBackWithOneLineNamingTheField) {
    // The ways to be wrong: a section that is not an object, an unknown key, a scheme that is not
    // http or https, a number for text, a space in an address and a slash in a package id.
    const std::pair<std::string, const char*> cases[] = {
        {R"("invitationLink":"https://x")", "invitationLink: "},
        {R"("invitationLink":{"domain":"https://x"})", "invitationLink.domain: "},
        {R"("invitationLink":{"domainUriPrefix":"ftp://x"})", "invitationLink.domainUriPrefix: "},
        {R"("invitationLink":{"storePage":7})", "invitationLink.storePage: "},
        {R"("invitationLink":{"storePage":"https://s/?id=a b"})", "invitationLink.storePage: "},
        {R"("invitationLink":{"packageName":"com/evil"})", "invitationLink.packageName: "},
    };
    const std::string path =
        (std::filesystem::temp_directory_path() / "rovanta-invitation-settings.json").string();
    for (const auto& [section, field] : cases) {
        SCOPED_TRACE(section);
        ASSERT_TRUE(files::WriteAtomic(path, std::string("{") + kClock + "," + section + "}"));
        LogCapture log;
        // False reports the trouble but does not leave the settings empty: the built-in invitation
        // values are in force afterwards.
        EXPECT_FALSE(OnlineSettings::Load(path));
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(field), std::string::npos) << log.lines()[0];
        EXPECT_EQ(OnlineSettings::Get().invitationLink.domainUriPrefix,
                  OnlineSettings::Defaults().invitationLink.domainUriPrefix);
    }
    // A partial section keeps the built-in values for what it leaves out.
    ASSERT_TRUE(files::WriteAtomic(
        path, std::string("{") + kClock + R"(,"invitationLink":{"domainUriPrefix":"https://l.example"}})"));
    ASSERT_TRUE(OnlineSettings::Load(path));
    EXPECT_EQ(OnlineSettings::Get().invitationLink.domainUriPrefix, "https://l.example");
    EXPECT_EQ(OnlineSettings::Get().invitationLink.storePage,
              OnlineSettings::Defaults().invitationLink.storePage);
    std::filesystem::remove(path);
}

}  // namespace
