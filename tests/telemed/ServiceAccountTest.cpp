// The stored service account: base64 both ways, DES-CFB64 against openssl's own tool, the stored
// password's length prefix and limits.
#include "telemed/ServiceAccount.h"
#include "TelemedFixture.h"

#include <cstdio>
#include <gtest/gtest.h>

using namespace telemed;

namespace
{

// Fixture for the tests that go through the profile: app holds the stored strings and boxes the
// message boxes a test expects. A value gets into the profile through StoreServiceCredentials or
// is written there directly, and ReadServiceCredentials brings it back. The Base64 and cipher
// tests need neither, so they use plain TEST.
class ServiceAccountTest : public telemedtest::TelemedTest
{
};

// The buffer starts full of 0x7f, a byte base64 never produces, so after a refusal the text before
// the first 0x7f is exactly what was written. If the whole buffer was used, find gives npos and
// substr takes all of it. A success is read as a C string and so depends on the terminating NUL.
std::string Encode(const std::string& in, unsigned room = 512)
{
    std::string out(room, '\x7f');
    int rc = Base64Encode(in.data(), static_cast<unsigned>(in.size()), out.data(), room);
    return rc ? std::string(out.c_str()) : "FAIL:" + out.substr(0, out.find('\x7f'));
}

struct DecodeCase
{
    std::string text;
    unsigned room;
    // Zero is success here, the reverse of Base64Encode, where a nonzero result is success.
    int rc;
    std::string bytes;
};

TEST(Base64, EncodesWithPaddingAndRefusesASmallBuffer)
{
    EXPECT_EQ(Encode("M"), "TQ==");
    EXPECT_EQ(Encode("Ma"), "TWE=");
    EXPECT_EQ(Encode("Man"), "TWFu");
    EXPECT_EQ(Encode(""), "");
    // The explicit length keeps the NUL byte in the input. The bits split into the values 63, 63,
    // 56 and 0, hence "//4A".
    EXPECT_EQ(Encode(std::string("\xff\xfe\x00", 3)), "//4A");
    EXPECT_EQ(Encode("Man", 5), "TWFu");
    EXPECT_EQ(Encode("Man", 4), "FAIL:TWFu") << "no room for the NUL; what was written stays";
    // Six bytes would need eight characters and the NUL; writing stops in the middle of the second
    // group.
    EXPECT_EQ(Encode("ManMan", 6), "FAIL:TWFuTW");
}

TEST(Base64, DecodesByTheStoredValueRules)
{
    // Whole bytes only come out: "TWE=" carries three values, 18 bits, so two bytes; "TQ=="
    // carries 12 bits, so one. Rows that fail leave bytes empty because the output is not compared
    // then.
    const DecodeCase cases[] = {
        {"TWFu", 10, 0, "Man"},
        {"TWE=", 10, 0, "Ma"},
        {"TQ==", 10, 0, "M"},
        {"TW\tFu", 10, 0, "Man"},        // a tab is skipped
        {"TWFu=garbage!", 10, 0, "Man"}, // "=" ends the input
        {"TWFu\nTWFu", 10, 1, ""},       // a line feed is bad
        {"TW Fu", 10, 1, ""},            // so is a blank
        {"TWFu\xc3", 10, 1, ""},         // and every byte from 128
        {"TWFuTWFu", 5, 1, ""},          // more than the room
        {"TWFuT", 10, 0, "Man"},         // one leftover value gives nothing
    };
    for (const DecodeCase& c : cases)
    {
        char out[16] = {};
        // Goes in as the room in out and comes back as the number of decoded bytes.
        unsigned length = c.room;
        int rc = Base64Decode(c.text.data(), static_cast<unsigned>(c.text.size()), out, &length);
        EXPECT_EQ(rc, c.rc) << c.text;
        if (rc == 0)
            EXPECT_EQ(std::string(out, length), c.bytes) << c.text;
        else
            EXPECT_EQ(length, c.room) << "unchanged on failure: " << c.text;
    }
}

TEST(ServicePassword, MatchesOpensslDesCfb)
{
    // An independent encryption: openssl's des-cfb with the parity-adjusted key as key and IV.
    const char key[8] = {'K', 'x', '7', 'p', 'Q', '2', 'z', 'M'};
    // The stored form: the password's length right-aligned in three characters, then the password.
    // Nine bytes are one DES block and one byte more, so the partial block is tested too.
    std::string text = "  6secret";
    std::vector<unsigned char> ours = EncryptServicePassword(key, text.data(), static_cast<int>(text.size()));
    ASSERT_EQ(ours.size(), text.size());
    // Sixteen digits and a NUL; each snprintf overwrites the NUL of the one before.
    char hex[17];
    for (int i = 0; i < 8; ++i)
    {
        unsigned char b = static_cast<unsigned char>(key[i]);
        // The low bit is set so that every byte has an odd number of ones: 'K' is 0x4b and becomes
        // 0x4a, 'x' is 0x78 and becomes 0x79. DES ignores this bit in a key but not in an IV, so
        // the same text without the adjustment would encrypt differently.
        unsigned char p = b & 0xFE;
        int ones = __builtin_popcount(p);
        p |= (ones % 2 == 0) ? 1 : 0;
        std::snprintf(hex + 2 * i, 3, "%02x", p);
    }
    // printf '%s' adds no line feed that would be encrypted as well. The text stands in single
    // quotes for the shell and so must not contain one. od and tr reduce the output to bare
    // lowercase hex, the form built from our bytes below.
    std::string cmd = std::string("printf '%s' '") + text +
                      "' | openssl enc -des-cfb -provider legacy -provider default -K " + hex + " -iv " +
                      hex + " -nopad | od -An -tx1 | tr -d ' \\n'";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[256] = {};
    size_t n = std::fread(buf, 1, sizeof buf - 1, p);
    ::pclose(p);
    std::string theirs(buf, n);
    std::string mine;
    for (unsigned char c : ours)
    {
        char h[3];
        std::snprintf(h, sizeof h, "%02x", c);
        mine += h;
    }
    EXPECT_EQ(mine, theirs);
    std::vector<unsigned char> back = DecryptServicePassword(key, reinterpret_cast<const char*>(ours.data()),
                                                             static_cast<int>(ours.size()));
    EXPECT_EQ(std::string(back.begin(), back.end()), text);
}

TEST_F(ServiceAccountTest, StoresAndReadsBackWithinTheLimits)
{
    // 21 characters is the longest password accepted; the others cover the empty one, markup
    // characters and UTF-8.
    for (const std::string& pw : {std::string(), std::string("seven77"), std::string(21, 'p'),
                                  std::string("a&b<c>\"'"), std::string("Grüße")})
    {
        ASSERT_TRUE(StoreServiceCredentials("Options3", "vet@clinic", pw)) << pw;
        // The old password makes sure that reading back an empty one really overwrites the field.
        ServiceAccount account{"", "old"};
        ReadServiceCredentials("Options3", account);
        EXPECT_EQ(account.user, "vet@clinic");
        EXPECT_EQ(account.password, pw);
    }
    // Options3 still holds the last password of the loop, the one beginning with "Gr".
    std::string stored = app->GetProfileString("Options3", "QLRPassword", "");
    EXPECT_EQ(stored.find("Gr"), std::string::npos) << "never in the clear";

    // The empty password is the encryption of "  0": three bytes, four base64 characters.
    ASSERT_TRUE(StoreServiceCredentials("Options", "u", ""));
    EXPECT_EQ(app->GetProfileString("Options", "QLRPassword", "").size(), 4u);

    boxes.Expect("Password to long !");
    EXPECT_FALSE(StoreServiceCredentials("Options3", "vet@clinic", std::string(22, 'p')));
    ServiceAccount account;
    ReadServiceCredentials("Options3", account);
    // The store into Options in between used another section, so Options3 still has the loop's
    // last value.
    EXPECT_EQ(account.password, "Grüße") << "the refused password is never stored";
}

TEST_F(ServiceAccountTest, ReadsLongAndBrokenStoredValuesAsTheRulesSay)
{
    const char* key = "Kx7pQ2zM";
    // Encrypts any text directly, so a test can store values that StoreServiceCredentials would
    // not write. Reading them works only while key equals the ServicePasswordKey in the profile.
    auto store = [&](const std::string& clear)
    {
        std::vector<unsigned char> c =
            EncryptServicePassword(key, clear.data(), static_cast<int>(clear.size()));
        return Base64(c);
    };
    // Bytes of no meaning after the text: only the prefix decides.
    std::string padded = store("  7abcdefgXYZ" + std::string(51, 'q'));
    ASSERT_LE(padded.size(), 128u);
    app->WriteProfileString("Options", "QLRPassword", padded);
    ServiceAccount a{"", "kept"};
    ReadServiceCredentials("Options", a);
    EXPECT_EQ(a.password, "abcdefg");

    // 128 characters are read; 129 are not (the password stays what it was).
    std::string exact = store("  3abc" + std::string(96 - 6, 'z'));
    ASSERT_EQ(exact.size(), 128u);
    app->WriteProfileString("Options", "QLRPassword", exact);
    a.password = "kept";
    ReadServiceCredentials("Options", a);
    EXPECT_EQ(a.password, "abc");
    app->WriteProfileString("Options", "QLRPassword", exact + "A");
    a.password = "kept";
    ReadServiceCredentials("Options", a);
    EXPECT_EQ(a.password, "kept");

    // No length prefix: the whole decrypted text.
    app->WriteProfileString("Options", "QLRPassword", store("plain"));
    ReadServiceCredentials("Options", a);
    EXPECT_EQ(a.password, "plain");

    app->WriteProfileString("Options", "QLRPassword", "");
    // The password is "plain" before this call, so an empty stored value clears it, while one that
    // is too long leaves it alone.
    ReadServiceCredentials("Options", a);
    EXPECT_EQ(a.password, "");
}

TEST_F(ServiceAccountTest, AFreshInstallationMakesItsKeyOnce)
{
    // Emptying the key puts the profile in the state of a first start.
    app->WriteProfileString("Options", "ServicePasswordKey", "");
    std::string key = ServicePasswordKey();
    ASSERT_EQ(key.size(), 8u);
    EXPECT_EQ(app->GetProfileString("Options", "ServicePasswordKey", ""), key);
    // The second call must return the stored key; a new one would make passwords stored earlier
    // unreadable.
    EXPECT_EQ(ServicePasswordKey(), key);
    ASSERT_TRUE(StoreServiceCredentials("Options", "u", "pw"));
    ServiceAccount a;
    ReadServiceCredentials("Options", a);
    EXPECT_EQ(a.password, "pw");
}

} // namespace
