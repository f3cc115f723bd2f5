// Case submission end to end against the HTTPS peer: the exact messages, the file the service
// receives, and the recording left untouched by every failure.
#include "telemed/CaseSubmission.h"
#include "TelemedFixture.h"

#include "recording/Fclass.h"
#include "recording/FileDescriptor.h"
#include "support/HttpsPeer.h"

#include <cerrno>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace telemed;
using mvtest::HttpsAnswer;
using mvtest::HttpsPeer;
namespace fs = std::filesystem;

namespace
{

constexpr int64_t kMillis = 1709388309123; // 2024-03-02 14:05:09.123 UTC

std::string Fault(const std::string& text)
{
    return "<faultstring>" + text + "</faultstring>";
}

class CaseSubmissionTest : public telemedtest::TelemedTest
{
protected:
    void SetUp() override
    {
        TelemedTest::SetUp();
        path = home->Root() / "Bello_0001_00001_20240302_090507.ecg";
        Fclass make;
        ASSERT_EQ(make.Create(path), 1);
        std::vector<EcgRecord> records(10000);
        for (size_t i = 0; i < records.size(); ++i)
            records[i].SetChannelInt(0, static_cast<int>(i % 300));
        ASSERT_TRUE(make.AppendRecords(records.data(), records.size()));
        ASSERT_TRUE(make.FinishCreate());
        ASSERT_TRUE(file.OpenForUpdate(path, 1));
        original = mvtest::ReadFile(path);

        opened = home->Root() / "opened.txt";
        fs::path opener = home->Root() / "opener.sh";
        mvtest::WriteFile(opener, "#!/bin/sh\nprintf '%s' \"$1\" > '" + opened.string() + "'\n");
        fs::permissions(opener, fs::perms::owner_all);
        app->WriteProfileString("Options", "Url Opener", opener.string());
    }

    CaseData Data(const std::string& url)
    {
        CaseData d;
        d.file = &file;
        d.ecgOpen = true;
        d.path = path.string();
        d.ecgDate.tm_year = 124;
        d.ecgDate.tm_mon = 2;
        d.ecgDate.tm_mday = 2;
        d.ecgDate.tm_hour = 9;
        d.ecgDate.tm_min = 5;
        d.ecgDate.tm_sec = 7;
        d.patientName = "Bello & Co";
        d.ownerLastName = "Müller";
        d.ownerFirstName = "Jörg";
        d.patientId = "PID<7>";
        d.url = url;
        d.account = {"vet", "pa&ss"};
        return d;
    }

    SubmissionSettings Settings() const
    {
        SubmissionSettings s;
        s.transport.caBundle = HttpsPeer::CaFile().string();
        s.transport.connectTimeoutSeconds = 5;
        s.transport.totalTimeoutSeconds = 10;
        s.transport.contentIdDomain = "cid.test";
        s.serviceNamespace = "urn:test:ns";
        return s;
    }

    void Submit(const HttpsPeer& peer, bool completeNow, CaseData* data = nullptr)
    {
        CaseData d = data ? *data : Data(peer.Url());
        SubmissionSettings s = Settings();
        RequestSender send =
            [&](SoapRequestKind kind, const std::string& b, const std::string& m, std::string& result)
        { return PostSoapRequest(kind, b, m, d.url, result, s.transport); };
        SubmitCase(d, 1, completeNow, s, send, kMillis);
    }

    std::string Opened()
    {
        for (int i = 0; i < 100 && !fs::exists(opened); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return fs::exists(opened) ? mvtest::ReadFile(opened) : std::string();
    }

    // The file the service received, decoded from the AddFile request.
    static std::string SentFile(const std::string& add)
    {
        const std::string fileOpen = "      <file>";
        size_t from = add.find(fileOpen) + fileOpen.size();
        size_t to = add.find("</file>");
        if (to == std::string::npos)
            return {};
        std::string sent(to - from, '\0');
        unsigned length = static_cast<unsigned>(sent.size());
        if (Base64Decode(add.data() + from, static_cast<unsigned>(to - from), sent.data(), &length) != 0)
            return {};
        sent.resize(length);
        return sent;
    }

    fs::path path, opened;
    Fclass file;
    std::string original;
};

std::string Head()
{
    return "--pd100-20240302140509123\r\n"
           "Content-Type: application/xop+xml; charset=UTF-8; type=\"text/xml\"\r\n"
           "Content-Transfer-Encoding: binary\r\n"
           "Content-ID: <root.message@cid.test>\r\n\r\n"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">\n"
           "  <soap:Header><wsse:Security xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:wsse=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd\" "
           "SOAP-ENV:mustUnderstand=\"1\">\n"
           "    <wsu:Timestamp xmlns:wsu=\"http://docs.oasis-open.org/wss/2004/01/"
           "oasis-200401-wss-wssecurity-utility-1.0.xsd\" wsu:Id=\"Timestamp\">\n"
           "      <wsu:Created>2024-03-02T14:04:09Z</wsu:Created>\n"
           "      <wsu:Expires>2024-03-02T14:09:09Z</wsu:Expires></wsu:Timestamp>\n"
           "    <wsse:UsernameToken><wsse:Username>vet</wsse:Username>\n"
           "      <wsse:Password Type=\"http://docs.oasis-open.org/wss/2004/01/"
           "oasis-200401-wss-username-token-profile-1.0#PasswordText\">pa&amp;ss</wsse:Password>\n"
           "    </wsse:UsernameToken></wsse:Security>\n"
           "  </soap:Header>\n";
}

const std::string kEnd = "</soap:Envelope>\r\n--pd100-20240302140509123--\r\n";

TEST_F(CaseSubmissionTest, SubmitsTheCaseAndMarksItOnlyAfterTheFileWasAdded)
{
    HttpsPeer peer({{200, "<return>K&amp;1</return>"},
                    {200, "<ok/>"},
                    {200, "<return>https://127.0.0.1/case?a=1&amp;b=2</return>"}});
    Submit(peer, true);
    std::vector<std::string> bodies = peer.Bodies();
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_EQ(bodies[0],
              Head() +
                  "  <soap:Body>\n    <ns2:InitiateCase xmlns:ns2=\"urn:test:ns\">\n      <theCase>\n"
                  "      <ownerFirstName>Jörg</ownerFirstName>\n"
                  "      <ownerLastName>Müller</ownerLastName>\n"
                  "      <patientId>PID&lt;7&gt;</patientId>\n"
                  "      <patientName>Bello &amp; Co</patientName>\n"
                  "      </theCase>\n      <thirdPartySoftwareTitle>Mirovanta PC</thirdPartySoftwareTitle>"
                  "<thirdPartySoftwareVersion>6.3.0  Build: 022</thirdPartySoftwareVersion>\n"
                  "    </ns2:InitiateCase>\n  </soap:Body>\n" +
                  kEnd);
    EXPECT_EQ(bodies[2], Head() +
                             "  <soap:Body><ns2:GetCaseURL xmlns:ns2=\"urn:test:ns\"><caseId>K&amp;1</caseId>"
                             "</ns2:GetCaseURL>\n  </soap:Body>\n" +
                             kEnd);

    // The file the service received is the recording as it now stands, header rewritten.
    const std::string now = mvtest::ReadFile(path);
    const std::string& add = bodies[1];
    const std::string fileOpen = "      <file>";
    size_t from = add.find(fileOpen) + fileOpen.size();
    size_t to = add.find("</file>");
    ASSERT_NE(to, std::string::npos);
    EXPECT_EQ(add.substr(0, from), Head() +
                                       "  <soap:Body>\n    <ns2:AddFile xmlns:ns2=\"urn:test:ns\">\n"
                                       "      <caseId>K&amp;1</caseId>\n"
                                       "      <filename>Bello_0001_00001_20240302_090507.ecg</filename>\n" +
                                       fileOpen);
    std::string sent(now.size() + 8, '\0');
    unsigned length = static_cast<unsigned>(sent.size());
    ASSERT_EQ(Base64Decode(add.data() + from, static_cast<unsigned>(to - from), sent.data(), &length), 0);
    sent.resize(length);
    ASSERT_EQ(sent.size(), now.size());
    EXPECT_EQ(sent.substr(0, 671 + 64), now.substr(0, 671 + 64));
    EXPECT_EQ(sent.substr(671 + 66), now.substr(671 + 66));
    EXPECT_EQ(now.substr(10, 10), std::string("Bello & Co"));
    EXPECT_EQ(now.substr(10 + 105, 7), "Müller");
    EXPECT_EQ(now.substr(10 + 165, 5), "Jörg");
    EXPECT_EQ(now.substr(671 + 44, 9), std::string("20240302\0", 9));
    EXPECT_EQ(now.substr(671 + 56, 7), std::string("050907\0", 7)) << "minute, hour, second";
    EXPECT_EQ(now.substr(671 + 64, 2), std::string("\1\0", 2));
    EXPECT_EQ(sent.substr(671 + 64, 2), std::string("\0\0", 2)) << "the flag is set after the upload";
    EXPECT_EQ(now.substr(110000), original.substr(110000)) << "records untouched";
    EXPECT_EQ(file.GetRecordingInfo().uploadDone, 1);
    EXPECT_EQ(Opened(), "https://127.0.0.1/case?a=1&b=2");
}

TEST_F(CaseSubmissionTest, EveryFailedSubmissionLeavesTheFileAsItWas)
{
    struct Case
    {
        const char* name;
        std::vector<HttpsAnswer> answers;
        std::vector<std::string> boxes;
        size_t requests;
    };
    const Case cases[] = {
        {"initiate refused", {{200, Fault("Invalid user")}}, {"Invalid user"}, 1},
        {"initiate server error", {{500, "<x/>"}}, {"No response from Quellorant"}, 1},
        {"file refused", {{200, "<return>7</return>"}, {200, Fault("Too large")}}, {"Too large"}, 2},
        {"file server error", {{200, "<return>7</return>"}, {503, ""}}, {"No response from Quellorant"}, 2},
        {"connection dropped during the file",
         {{200, "<return>7</return>"}, {200, "", 0, true}},
         {"No response from Quellorant"},
         2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HttpsPeer peer(c.answers);
        for (const std::string& b : c.boxes)
            boxes.Expect(b);
        Submit(peer, true);
        EXPECT_EQ(peer.Bodies().size(), c.requests);
        EXPECT_EQ(mvtest::ReadFile(path), original);
        EXPECT_EQ(file.GetRecordingInfo().uploadDone, 0);
        EXPECT_TRUE(boxes.Unexpected().empty());
        EXPECT_TRUE(boxes.Unconsumed().empty());
        boxes.Clear();
    }
}

TEST_F(CaseSubmissionTest, LaterStopsAfterTheFileAndAResubmissionAsksFirst)
{
    {
        HttpsPeer peer({{200, "<return>7</return>"}, {200, "<ok/>"}});
        Submit(peer, false);
        EXPECT_EQ(peer.Bodies().size(), 2u);
        EXPECT_FALSE(fs::exists(opened)) << "no browser for a case completed later";
    }
    const std::string uploaded = mvtest::ReadFile(path);
    EXPECT_EQ(uploaded.substr(671 + 64, 2), std::string("\1\0", 2));
    {
        HttpsPeer peer({{200, "<return>8</return>"}});
        boxes.Expect("This file was already submitted. Do you want to continue ?", ui::IDNO);
        Submit(peer, true);
        EXPECT_TRUE(peer.Bodies().empty());
        EXPECT_EQ(mvtest::ReadFile(path), uploaded);
    }
    {
        // The case page cannot be had: the fault first, then the submission's own message.
        HttpsPeer peer({{200, "<return>9</return>"}, {200, "<ok/>"}, {200, Fault("No page")}});
        boxes.Expect("This file was already submitted. Do you want to continue ?", ui::IDYES);
        boxes.Expect("No page");
        boxes.Expect("Unable to get Quellorant URL");
        Submit(peer, true);
        EXPECT_EQ(peer.Bodies().size(), 3u);
        EXPECT_EQ(file.GetRecordingInfo().uploadDone, 1);
    }
}

TEST_F(CaseSubmissionTest, NoRecordingNoUploadAndAPageThatIsNotHttpsIsNotOpened)
{
    {
        HttpsPeer peer({{200, "<return>7</return>"}});
        CaseData d = Data(peer.Url());
        d.ecgOpen = false;
        boxes.Expect("Error reading file !");
        Submit(peer, true, &d);
        EXPECT_EQ(peer.Bodies().size(), 1u);
    }
    {
        HttpsPeer peer(
            {{200, "<return>7</return>"}, {200, "<ok/>"}, {200, "<return>file:///etc/passwd</return>"}});
        boxes.Expect("Unable to get Quellorant URL");
        Submit(peer, true);
        EXPECT_EQ(Opened(), "");
    }
    EXPECT_EQ(mvtest::ReadFile(path).substr(671 + 64, 2), std::string("\1\0", 2));
}

TEST_F(CaseSubmissionTest, ARecordingKeepsItsVersionOnDiskAndInTheCopySent)
{
    // Version 1: the first 763 bytes of a version-2 header and the records at 1000. Version 0: records
    // alone, no header.
    std::string v1 = original.substr(0, 763) + std::string(1000 - 763, '\0') + original.substr(110000);
    v1[9] = 1;
    const struct
    {
        const char* name;
        std::string bytes;
        int version;
        int64_t dataOffset;
    } cases[] = {{"version 1", v1, 1, 1000}, {"version 0", original.substr(110000), 0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        file.Close();
        mvtest::WriteFile(path, c.bytes);
        ASSERT_TRUE(file.OpenForUpdate(path, 1));
        ASSERT_EQ(file.GetVersion(), c.version);
        const int32_t records = file.GetRecordCount();
        ASSERT_EQ(records, 10000);
        EcgRecord before;
        file.GetRecord(before, 777);

        HttpsPeer peer({{200, "<return>7</return>"}, {200, "<ok/>"}});
        Submit(peer, false);
        ASSERT_EQ(peer.Bodies().size(), 2u);
        const std::string now = mvtest::ReadFile(path);
        const std::string sent = SentFile(peer.Bodies()[1]);
        ASSERT_EQ(sent.size(), c.bytes.size());
        EXPECT_EQ(now.size(), c.bytes.size());
        EXPECT_TRUE(now.substr(c.dataOffset) == c.bytes.substr(c.dataOffset)) << "records untouched on disk";
        EXPECT_TRUE(sent.substr(c.dataOffset) == c.bytes.substr(c.dataOffset))
            << "records untouched in the copy";
        if (c.version == 0)
        {
            EXPECT_TRUE(now == c.bytes) << "a file without a header gets none";
            EXPECT_TRUE(sent == c.bytes);
        }
        else
        {
            EXPECT_EQ(now.substr(0, 10), c.bytes.substr(0, 10)) << "the version byte stays 1";
            EXPECT_EQ(sent.substr(0, 10), c.bytes.substr(0, 10));
            EXPECT_EQ(now.substr(10, 10), "Bello & Co");
            EXPECT_EQ(sent.substr(10, 10), "Bello & Co");
            EXPECT_EQ(now.substr(671 + 64, 2), std::string("\1\0", 2));
            EXPECT_TRUE(now.substr(763) == c.bytes.substr(763));
        }

        // Opened again, the recording reads as before.
        Fclass again;
        ASSERT_TRUE(again.OpenForUpdate(path, 1));
        EXPECT_EQ(again.GetVersion(), c.version);
        EXPECT_EQ(again.GetRecordCount(), records);
        EcgRecord after;
        again.GetRecord(after, 777);
        EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0);
    }
}

TEST_F(CaseSubmissionTest, AFileThatCannotBeReadWholeIsNotSent)
{
    // While the hook is set only the submission reads the recording.
    const struct
    {
        const char* name;
        std::function<ssize_t(int, void*, size_t, off_t)> pread;
    } cases[] = {
        {"read error",
         [](int, void*, size_t, off_t) -> ssize_t
         {
             errno = EIO;
             return -1;
         }},
        {"ends early", [](int, void*, size_t, off_t) -> ssize_t { return 0; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        HttpsPeer peer({{200, "<return>7</return>"}, {200, "<ok/>"}});
        boxes.Expect("Error reading file !");
        mv::SetPreadHook(c.pread);
        Submit(peer, true);
        mv::SetPreadHook({});
        EXPECT_EQ(peer.Bodies().size(), 1u) << "no AddFile";
        EXPECT_TRUE(mvtest::ReadFile(path) == original);
        EXPECT_EQ(file.GetRecordingInfo().uploadDone, 0);
        EXPECT_TRUE(boxes.Unexpected().empty());
        EXPECT_TRUE(boxes.Unconsumed().empty());
        boxes.Clear();
    }
}

} // namespace
