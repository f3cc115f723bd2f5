// The request transport against a local HTTPS peer: what is sent, what is taken from answers,
// and every way a request fails.
#include "telemed/SoapTransport.h"
#include "TelemedFixture.h"

#include "platform/LogFile.h"
#include "support/HttpsPeer.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace telemed;
using mvtest::HttpsAnswer;
using mvtest::HttpsPeer;

namespace
{

// The box for requests that bring no usable answer: no connection, an untrusted certificate, a
// timeout, an empty body, an error status without a fault, or too long an answer. A complete
// answer that merely lacks its return text fails without a box.
constexpr const char* kNoResponse = "No response from Quellorant";

// Each request test starts a local HttpsPeer with prepared answers, sends through Post, and then
// compares the return code, the result text and the boxes shown. An expected box has to be
// announced before the request. The result changes only when a request succeeds and its kind takes
// a return text; otherwise the caller's text stays.
class SoapTransportTest : public telemedtest::TelemedTest
{
protected:
    TransportSettings Settings() const
    {
        TransportSettings s;
        // The peer's certificate comes from this authority, so with any other bundle the
        // connection is refused.
        s.caBundle = HttpsPeer::CaFile().string();
        s.connectTimeoutSeconds = 5;
        s.totalTimeoutSeconds = 10;
        s.contentIdDomain = "test.domain";
        return s;
    }
    // The message id is fixed, because it returns as the boundary in the Content-Type header that
    // a test compares.
    int Post(SoapRequestKind kind, const std::string& url, std::string& result, const TransportSettings& s)
    {
        return PostSoapRequest(kind, "pd100-20240302140509123", "<msg/>", url, result, s);
    }
};

std::string Fault(const std::string& text)
{
    return "<soap:Fault><faultstring>" + text + "</faultstring></soap:Fault>";
}

TEST_F(SoapTransportTest, XmlTextsEscapeOnceAndUnescapeInOrder)
{
    EXPECT_EQ(XmlEscape("a<b&c"), "a&lt;b&amp;c");
    EXPECT_EQ(XmlEscape("\"'>"), "&quot;&apos;&gt;");
    EXPECT_EQ(XmlEscape(""), "");
    // The first entity is escaped twice and may lose only one level. Were the ampersand replaced
    // first, the result would turn into a bare less-than sign. Numeric references stay as they
    // are.
    std::string t = "&amp;lt; &quot;x&quot; &#38;";
    XmlUnescape(t);
    EXPECT_EQ(t, "&lt; \"x\" &#38;");
    // The element and its attribute remain, and the text goes up to the closing tag, including the
    // entity inside it.
    EXPECT_EQ(WithoutPassword("<a><wsse:Password Type=\"t\">s3cr&amp;t</wsse:Password></a>"),
              "<a><wsse:Password Type=\"t\"></wsse:Password></a>");
}

TEST_F(SoapTransportTest, SendsThePostWithItsHeadersAndTakesTheReturnText)
{
    // The last two answers are the same, so the differing results come from the request kind
    // alone: GetCaseURL unescapes its text, InitiateCase hands it over as received.
    HttpsPeer peer({{200, "<x><return a=\"1\">12345</return></x>"},
                    {200, "<return>a&amp;b</return>"},
                    {200, "<return>a&amp;b</return>"}});
    std::string result = "before";
    EXPECT_EQ(Post(InitiateCase, peer.Url(), result, Settings()), 0);
    EXPECT_EQ(result, "12345");
    EXPECT_EQ(Post(GetCaseURL, peer.Url(), result, Settings()), 0);
    EXPECT_EQ(result, "a&b");
    EXPECT_EQ(Post(InitiateCase, peer.Url(), result, Settings()), 0);
    EXPECT_EQ(result, "a&amp;b");

    ASSERT_EQ(peer.Bodies().size(), 3u);
    EXPECT_EQ(peer.Bodies()[0], "<msg/>");
    const std::string head = peer.Heads()[0];
    EXPECT_NE(head.find("POST /service HTTP/1.1"), std::string::npos);
    EXPECT_NE(head.find("User-Agent: Mirovanta_W_native"), std::string::npos);
    // The boundary is the message id given by Post, and the domain in start is contentIdDomain
    // from Settings.
    EXPECT_NE(head.find("Content-Type: multipart/related; type=\"application/xop+xml\"; "
                        "boundary=\"pd100-20240302140509123\"; start=\"<root.message@test.domain>\"; "
                        "start-info=\"text/xml\""),
              std::string::npos);
    EXPECT_NE(head.find("Connection: close"), std::string::npos);
    EXPECT_NE(head.find("SOAPACTION: \"\""), std::string::npos);
    EXPECT_NE(head.find("HTTP_CONTENT_ENCODING: binary"), std::string::npos);
}

TEST_F(SoapTransportTest, AnswersAreJudgedAsTheRulesSay)
{
    struct Case
    {
        const char* name;
        HttpsAnswer answer;
        SoapRequestKind kind;
        int rc;
        std::string box; // empty: no box
    };
    // A fault decides before anything else, whatever the kind. Without one, InitiateCase and
    // GetCaseURL need a return text, while AddFile is content with any 200 answer that has a body.
    // The byte 0xFC is a u with diaeresis in CP1252 and must reach the box as the UTF-8 pair C3
    // BC. Test is written with its namespace because inside a fixture the plain name means the
    // base class of googletest.
    const Case cases[] = {
        {"fault wins over return",
         {200, Fault("Invalid user") + "<return>1</return>"},
         InitiateCase,
         -1,
         "Invalid user"},
        {"fault for a test", {200, Fault("Invalid user")}, telemed::Test, -1, "Invalid user"},
        {"fault for an upload", {200, Fault("Invalid user")}, AddFile, -1, "Invalid user"},
        {"fault in CP1252",
         {200, Fault("Ung\xFCltiger Benutzer")},
         AddFile,
         -1,
         "Ung\xC3\xBCltiger Benutzer"},
        {"unclosed fault", {200, "<faultstring>oops"}, AddFile, -1, ""},
        {"self-closing return", {200, "<return/>"}, InitiateCase, -1, ""},
        {"no return", {200, "<ok/>"}, GetCaseURL, -1, ""},
        {"upload accepted", {200, "<ok/>"}, AddFile, 0, ""},
        {"server error without a fault", {500, "<error/>"}, AddFile, -1, kNoResponse},
        {"redirection to http", {302, "", 0, false, "http://127.0.0.1:1/"}, AddFile, -1, kNoResponse},
        {"empty answer", {200, ""}, telemed::Test, -1, kNoResponse},
        {"dropped connection", {200, "", 0, true}, AddFile, -1, kNoResponse},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HttpsPeer peer({c.answer});
        if (!c.box.empty())
            boxes.Expect(c.box);
        std::string result = "kept";
        EXPECT_EQ(Post(c.kind, peer.Url(), result, Settings()), c.rc);
        // Holds for the accepted upload too, since AddFile takes no text from its answer.
        EXPECT_EQ(result, "kept");
        EXPECT_TRUE(boxes.Unexpected().empty());
        EXPECT_TRUE(boxes.Unconsumed().empty());
        // Without this, a box left over from one row would be counted against the next.
        boxes.Clear();
    }
}

TEST_F(SoapTransportTest, RefusesWhatCannotBeTrusted)
{
    std::string result;
    {
        // The second argument gives the peer a certificate for another host name. The authority is
        // still the right one, so only the name check can stop this request.
        HttpsPeer wrongHost({{200, "<return>1</return>"}}, true);
        boxes.Expect(kNoResponse);
        EXPECT_EQ(Post(InitiateCase, wrongHost.Url(), result, Settings()), -1);
        EXPECT_TRUE(wrongHost.Bodies().empty()) << "nothing is sent to a host the certificate does not name";
    }
    {
        HttpsPeer peer({{200, "<return>1</return>"}});
        TransportSettings untrusted = Settings();
        // The system's bundle does not know the test authority, so here the name is right and the
        // issuer is not.
        untrusted.caBundle = "/etc/ssl/certs/ca-certificates.crt";
        boxes.Expect(kNoResponse);
        EXPECT_EQ(Post(InitiateCase, peer.Url(), result, untrusted), -1);

        std::string plain = peer.Url();
        // Replaces the five letters of https, keeping host and port, so only the scheme differs.
        // The check of Bodies below covers this request and the one before.
        plain.replace(0, 5, "http");
        boxes.Expect(kNoResponse);
        EXPECT_EQ(Post(InitiateCase, plain, result, Settings()), -1);
        EXPECT_TRUE(peer.Bodies().empty());
    }
    {
        HttpsPeer slow({{200, "<return>1</return>", 3}});
        TransportSettings s = Settings();
        // The peer holds its answer for longer than the one second allowed in total.
        s.totalTimeoutSeconds = 1;
        boxes.Expect(kNoResponse);
        EXPECT_EQ(Post(InitiateCase, slow.Url(), result, s), -1);
    }
    // A port nobody listens on.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the system choose a free port, and getsockname tells which. Once the socket is
    // closed, connecting to that port is refused.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    boxes.Expect(kNoResponse);
    EXPECT_EQ(Post(telemed::Test, "https://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/", result,
                   Settings()),
              -1);
}

TEST_F(SoapTransportTest, AnAnswerPastTheCapEndsTheRequestAndTheLogSaysWhy)
{
    std::filesystem::create_directories(home->Root() / "logs");
    CLogFile log(home->Root() / "logs");
    mv::SetAppLog(&log, 1);
    HttpsAnswer endless{200, "<soap:Envelope>"};
    endless.endless = true;
    // One body never ends; the other is a complete fault of 20 MB. Past the cap even a fault is
    // not shown, so both give the general box.
    const HttpsAnswer answers[] = {endless, {200, Fault(std::string(20 * 1024 * 1024, 'F'))}};
    for (const HttpsAnswer& answer : answers)
    {
        SCOPED_TRACE(answer.endless ? "endless body" : "20 MB fault");
        HttpsPeer peer({answer});
        TransportSettings s = Settings();
        // Long enough that the size cap ends the request and not the clock.
        s.totalTimeoutSeconds = 120;
        boxes.Expect(kNoResponse);
        std::string result = "kept";
        EXPECT_EQ(Post(InitiateCase, peer.Url(), result, s), -1);
        EXPECT_EQ(result, "kept");
        EXPECT_TRUE(boxes.Unexpected().empty());
    }
    mv::SetAppLog(nullptr, 0);
    const std::string text = mvtest::ReadFile(log.FileName());
    // 4194304 is 4 * 1024 * 1024. The second search starts behind the first hit, because each of
    // the two requests must leave its own line.
    size_t first = text.find("the answer exceeded 4194304 bytes");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(text.find("the answer exceeded 4194304 bytes", first + 1), std::string::npos);

    // Just below the cap the answer is taken whole.
    HttpsPeer peer({{200, "<return>7</return>" + std::string(kMaxAnswerBytes - 18, ' ')}});
    std::string result;
    EXPECT_EQ(Post(InitiateCase, peer.Url(), result, Settings()), 0);
    EXPECT_EQ(result, "7");
}

TEST_F(SoapTransportTest, AFaultBoxShowsAtMostAScreenful)
{
    // 1500 characters but 3000 bytes, which shows that the limit counts characters.
    std::string e1500;
    for (int i = 0; i < 1500; ++i)
        e1500 += "\xC3\xA9";
    std::string lines;
    for (int i = 1; i <= 40; ++i)
        lines += "line " + std::to_string(i) + "\n";
    std::string first25 = lines.substr(0, lines.find("line 26") - 1);
    // There are two limits, 1500 characters and 25 lines, and passing either one cuts the text and
    // adds a blank and an ellipsis. Exactly 1500 characters stay as they are, as does a short text
    // with a line feed at its end.
    const struct
    {
        std::string fault, shown;
    } cases[] = {
        {"Invalid user", "Invalid user"},
        {std::string(1500, 'a'), std::string(1500, 'a')},
        {std::string(1501, 'a'), std::string(1500, 'a') + " \u2026"},
        {e1500 + "\xC3\xA9", e1500 + " \u2026"}, // whole characters, never half of one
        {lines, first25 + " \u2026"},
        {"a\nb\n", "a\nb\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FaultBoxText(c.fault), c.shown) << c.fault.substr(0, 40);

    // Through a real answer: a fault of 3 MB, under the cap, comes out as its first screenful.
    HttpsPeer peer({{200, Fault(std::string(3 * 1024 * 1024, 'F'))}});
    boxes.Expect(std::string(1500, 'F') + " \u2026");
    std::string result;
    EXPECT_EQ(Post(AddFile, peer.Url(), result, Settings()), -1);
    EXPECT_TRUE(boxes.Unexpected().empty());
}

TEST_F(SoapTransportTest, TheLogNeverHoldsThePassword)
{
    std::filesystem::create_directories(home->Root() / "logs");
    CLogFile log(home->Root() / "logs");
    // At this level the log receives the request text, so the password would appear there if it
    // were not removed first.
    mv::SetAppLog(&log, 3);
    HttpsPeer peer({{200, "<ok/>"}});
    std::string result;
    EXPECT_EQ(PostSoapRequest(telemed::Test, "b", "<wsse:Password Type=\"x\">hunter2</wsse:Password>",
                              peer.Url(), result, Settings()),
              0);
    mv::SetAppLog(nullptr, 0);
    std::string text = mvtest::ReadFile(log.FileName());
    // The emptied element must be there: it proves that the request was logged, without which the
    // next check would pass on an empty log.
    EXPECT_NE(text.find("<wsse:Password Type=\"x\"></wsse:Password>"), std::string::npos);
    EXPECT_EQ(text.find("hunter2"), std::string::npos);
    // The opening tag is 24 characters long, so the password follows it directly: it is removed
    // for the log only, not from what is sent.
    EXPECT_EQ(peer.Bodies().at(0).find("hunter2"), 24u) << "the request itself carries it";
}

} // namespace
