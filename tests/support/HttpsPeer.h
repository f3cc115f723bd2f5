// Test peer: a local HTTPS server (Python's http.server) with a certificate from a test CA,
// answering POSTs from a script and keeping what it was sent.
#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace mvtest
{

struct HttpsAnswer
{
    HttpsAnswer(int status = 200, std::string body = {}, double delaySeconds = 0, bool drop = false,
                std::string location = {})
        : status(status), body(std::move(body)), delaySeconds(delaySeconds), drop(drop),
          location(std::move(location))
    {
    }
    int status;
    std::string body;
    double delaySeconds;
    bool drop;
    std::string location;
    // After the body, filler without end until the client goes away.
    bool endless = false;
};

class HttpsPeer
{
public:
    // wrongHost: the server's certificate is for another host name than 127.0.0.1.
    explicit HttpsPeer(const std::vector<HttpsAnswer>& answers, bool wrongHost = false);
    ~HttpsPeer();
    HttpsPeer(const HttpsPeer&) = delete;
    HttpsPeer& operator=(const HttpsPeer&) = delete;

    int Port() const { return m_port; }
    std::string Url(const std::string& path = "/service") const;
    // The test CA's certificate, for the program's CA-bundle setting.
    static std::filesystem::path CaFile();
    // Request bodies and head lines in the order they came.
    std::vector<std::string> Bodies() const;
    std::vector<std::string> Heads() const;

private:
    std::filesystem::path m_dir;
    pid_t m_pid = -1;
    int m_port = 0;
};

} // namespace mvtest
