// Stored service account: base64, DES-CFB64 and the settings values that hold them.
#include "telemed/ServiceAccount.h"

#include "platform/LogFile.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"

#include <cstdio>
#include <cstring>
#include <openssl/des.h>
#include <sys/random.h>

#ifndef MV_SERVICE_PASSWORD_KEY
#define MV_SERVICE_PASSWORD_KEY ""
#endif

namespace telemed
{
namespace
{

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kMaxStoredText = 24;
constexpr size_t kMaxStoredBase64 = 128;
constexpr unsigned kDecodeRoom = 228;

int Classify(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

std::vector<unsigned char> Cfb64(const char key[8], const char* data, int length, int direction)
{
    DES_cblock block;
    std::memcpy(block, key, 8);
    DES_set_odd_parity(&block);
    DES_key_schedule schedule;
    if (DES_set_key_checked(&block, &schedule) != 0)
    {
        // A weak key is the installation's choice; stored values must still decrypt with it.
        mv::AppLog(1, "ServicePasswordKey is a weak DES key");
        DES_set_key_unchecked(&block, &schedule);
    }
    DES_cblock iv;
    std::memcpy(iv, block, 8);
    int num = 0;
    std::vector<unsigned char> out(static_cast<size_t>(length > 0 ? length : 0));
    if (length > 0)
        DES_cfb64_encrypt(reinterpret_cast<const unsigned char*>(data), out.data(), length, &schedule, &iv,
                          &num, direction);
    return out;
}

} // namespace

int Base64Encode(const char* data, unsigned length, char* out, unsigned outSize)
{
    const auto* in = reinterpret_cast<const unsigned char*>(data);
    unsigned pos = 0;
    auto put = [&](char c)
    {
        if (pos >= outSize)
            return false;
        out[pos++] = c;
        return true;
    };
    for (unsigned i = 0; i < length; i += 3)
    {
        unsigned rest = length - i;
        unsigned v = in[i] << 16;
        if (rest > 1)
            v |= in[i + 1] << 8;
        if (rest > 2)
            v |= in[i + 2];
        if (!put(kAlphabet[(v >> 18) & 63]) || !put(kAlphabet[(v >> 12) & 63]))
            return 0;
        if (!put(rest > 1 ? kAlphabet[(v >> 6) & 63] : '='))
            return 0;
        if (!put(rest > 2 ? kAlphabet[v & 63] : '='))
            return 0;
    }
    return put('\0') ? 1 : 0;
}

int Base64Decode(const char* text, unsigned length, char* out, unsigned* outLength)
{
    unsigned room = *outLength;
    unsigned written = 0;
    unsigned values[4];
    int have = 0;
    auto emit = [&](unsigned count)
    {
        if (written + count > room)
            return false;
        unsigned v =
            values[0] << 18 | values[1] << 12 | (have > 2 ? values[2] << 6 : 0) | (have > 3 ? values[3] : 0);
        for (unsigned k = 0; k < count; ++k)
            out[written++] = static_cast<char>((v >> (16 - 8 * k)) & 0xFF);
        return true;
    };
    for (unsigned i = 0; i < length; ++i)
    {
        auto c = static_cast<unsigned char>(text[i]);
        if (c == '\t')
            continue;
        if (c == '=')
            break;
        int v = Classify(c);
        if (v < 0)
            return 1;
        values[have++] = static_cast<unsigned>(v);
        if (have == 4)
        {
            if (!emit(3))
                return 1;
            have = 0;
        }
    }
    if (have == 3 && !emit(2))
        return 1;
    if (have == 2 && !emit(1))
        return 1;
    *outLength = written;
    return 0;
}

std::string Base64(const std::vector<unsigned char>& bytes)
{
    std::string out((bytes.size() + 2) / 3 * 4 + 1, '\0');
    Base64Encode(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()), out.data(),
                 static_cast<unsigned>(out.size()));
    out.pop_back();
    return out;
}

std::vector<unsigned char> EncryptServicePassword(const char key[8], const char* data, int length)
{
    return Cfb64(key, data, length, DES_ENCRYPT);
}

std::vector<unsigned char> DecryptServicePassword(const char key[8], const char* data, int length)
{
    return Cfb64(key, data, length, DES_DECRYPT);
}

std::string ServicePasswordKey()
{
    ui::CWinApp* app = ui::AfxGetApp();
    std::string key = app ? app->GetProfileString("Options", "ServicePasswordKey", "") : "";
    if (key.size() == 8)
        return key;
    if (!key.empty())
        mv::AppLog(1, "ServicePasswordKey must have 8 characters; the setting is not used");
    key = MV_SERVICE_PASSWORD_KEY;
    if (key.size() == 8)
        return key;
    // No installation key: make one for this installation so the account still works.
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[8];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
        return {};
    key.clear();
    for (unsigned char r : random)
        key += kChars[r % (sizeof kChars - 1)];
    if (!app || !app->WriteProfileString("Options", "ServicePasswordKey", key))
        mv::AppLog(1, "The new ServicePasswordKey could not be stored");
    return key;
}

std::string StoredPasswordText(const std::string& password)
{
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%3d", static_cast<int>(password.size()));
    return prefix + password;
}

std::string PasswordFromStoredText(const std::string& text)
{
    std::string head = text.substr(0, 3);
    size_t first = head.find_first_not_of(' ');
    head = first == std::string::npos ? "" : head.substr(first);
    bool digits = !head.empty() && head.find_first_not_of("0123456789") == std::string::npos;
    if (!digits)
        return text;
    size_t n = std::stoul(head);
    return text.size() > 3 ? text.substr(3, n) : std::string();
}

void ReadServiceCredentials(const std::string& section, ServiceAccount& account)
{
    ui::CWinApp* app = ui::AfxGetApp();
    if (!app)
        return;
    account.user = app->GetProfileString(section, "QLRUser", "");
    std::string stored = app->GetProfileString(section, "QLRPassword", "");
    if (stored.empty())
    {
        account.password.clear();
        return;
    }
    if (stored.size() > kMaxStoredBase64)
        return;
    char decoded[kDecodeRoom];
    unsigned length = kDecodeRoom;
    if (Base64Decode(stored.data(), static_cast<unsigned>(stored.size()), decoded, &length) != 0)
        length = 0; // the bytes before a bad character are not counted
    std::string key = ServicePasswordKey();
    if (key.size() != 8)
        return;
    std::vector<unsigned char> clear = DecryptServicePassword(key.data(), decoded, static_cast<int>(length));
    std::string text(reinterpret_cast<const char*>(clear.data()), clear.size());
    text = text.substr(0, text.find('\0'));
    account.password = PasswordFromStoredText(text);
}

PasswordStore StoreServicePassword(const std::string& section, const std::string& password)
{
    ui::CWinApp* app = ui::AfxGetApp();
    if (!app)
        return PasswordStore::NotWritten;
    std::string text = StoredPasswordText(password);
    if (text.size() > kMaxStoredText)
    {
        ui::AfxMessageBox("Password to long !");
        return PasswordStore::TooLong;
    }
    std::string key = ServicePasswordKey();
    if (key.size() != 8)
        return PasswordStore::NotWritten;
    std::vector<unsigned char> cipher =
        EncryptServicePassword(key.data(), text.data(), static_cast<int>(text.size()));
    char out[kMaxStoredBase64 + 1];
    if (!Base64Encode(reinterpret_cast<const char*>(cipher.data()), static_cast<unsigned>(cipher.size()), out,
                      sizeof out))
        return PasswordStore::NotWritten;
    return app->WriteProfileString(section, "QLRPassword", out) ? PasswordStore::Stored
                                                                : PasswordStore::NotWritten;
}

bool StoreServiceCredentials(const std::string& section, const std::string& user, const std::string& password)
{
    ui::CWinApp* app = ui::AfxGetApp();
    if (!app || !app->WriteProfileString(section, "QLRUser", user))
        return false;
    return StoreServicePassword(section, password) == PasswordStore::Stored;
}

} // namespace telemed
