// The telemedicine account: the user name as typed and the password DES-encrypted as base64,
// both in the view's settings section; and the base64 coder the upload uses for the file.
#pragma once

#include <string>
#include <vector>

namespace telemed
{

// 1 when the whole input and its NUL fit into out, 0 as soon as something would not; what was
// written up to then stays.
int Base64Encode(const char* data, unsigned length, char* out, unsigned outSize);
// 0 done (*outLength = bytes written); 1 on a bad character or when the output is full
// (*outLength unchanged). *outLength gives the room on entry. A tab is skipped, "=" ends the input.
int Base64Decode(const char* text, unsigned length, char* out, unsigned* outLength);
std::string Base64(const std::vector<unsigned char>& bytes);

// Single DES in 64-bit cipher feedback mode; the odd-parity key is also the initial vector.
std::vector<unsigned char> EncryptServicePassword(const char key[8], const char* data, int length);
std::vector<unsigned char> DecryptServicePassword(const char key[8], const char* data, int length);

// The installation's password key: the setting "ServicePasswordKey" (section "Options"), else the
// key the program was built with, else a random key made once and kept in that setting.
std::string ServicePasswordKey();

struct ServiceAccount
{
    std::string user;
    std::string password;
};

// Reads "QLRUser" and "QLRPassword" of the section into the account. A stored password longer
// than 128 characters leaves account.password as it was.
void ReadServiceCredentials(const std::string& section, ServiceAccount& account);

enum class PasswordStore
{
    Stored,
    TooLong,    // refused with "Password to long !"; the stored value is kept
    NotWritten, // the setting could not be written
};
// Stores the password encrypted as "QLRPassword" of the section.
PasswordStore StoreServicePassword(const std::string& section, const std::string& password);

// Stores the user as typed and the password encrypted. A password whose stored text would exceed
// 24 bytes is refused with "Password to long !"; false then, and when a setting cannot be written.
bool StoreServiceCredentials(const std::string& section, const std::string& user,
                             const std::string& password);

// The text that is encrypted: the length as "%3d", then the password.
std::string StoredPasswordText(const std::string& password);
// The password a decrypted text holds.
std::string PasswordFromStoredText(const std::string& text);

} // namespace telemed
