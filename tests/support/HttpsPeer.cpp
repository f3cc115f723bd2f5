// The HTTPS test peer: certificates made once per test process with openssl, the server started
// as a child and stopped by its pid.
#include "support/HttpsPeer.h"

#include "platform/TextEncoding.h"
#include "support/TempHome.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace mvtest
{
namespace
{

namespace fs = std::filesystem;

// Bytes of a text that is not UTF-8 travel as lone surrogates, which the peer turns back into bytes.
std::string JsonText(const std::string& s)
{
    const bool raw = !mv::IsUtf8(s);
    std::string out = "\"";
    for (unsigned char c : s)
    {
        if (c == '"' || c == '\\')
            out += '\\', out += static_cast<char>(c);
        else if (c < 0x20 || (raw && c >= 0x80))
        {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(c < 0x80 ? c : 0xDC00 + c));
            out += buf;
        }
        else
            out += static_cast<char>(c);
    }
    return out + "\"";
}

void Run(const std::string& command)
{
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
        throw std::runtime_error("command failed: " + command);
}

// CA, a server certificate for 127.0.0.1 and one for another host, made once.
const fs::path& CertDir()
{
    static fs::path dir = []
    {
        // Not under TMPDIR: each test gives that a folder of its own and removes it.
        fs::path d = fs::path("/tmp") / ("mv-https-" + std::to_string(::getpid()));
        fs::create_directories(d);
        std::string q = "'" + d.string() + "'";
        Run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=MirovantaTestCA -keyout " + q +
            "/ca.key -out " + q + "/ca.pem");
        for (const char* name : {"good", "wrong"})
        {
            std::string san = std::string(name) == "good" ? "IP:127.0.0.1" : "DNS:wrong.host.test";
            std::string base = q + "/" + name;
            Run("openssl req -newkey rsa:2048 -nodes -subj /CN=peer -keyout " + base + ".key -out " + base +
                ".csr");
            std::ofstream(d / (std::string(name) + ".ext")) << "subjectAltName=" << san << "\n";
            Run("openssl x509 -req -in " + base + ".csr -CA " + q + "/ca.pem -CAkey " + q +
                "/ca.key -CAcreateserial -days 2 -extfile " + base + ".ext -out " + base + ".pem");
        }
        std::atexit(
            []
            {
                std::error_code ec;
                fs::remove_all(CertDir(), ec);
            });
        return d;
    }();
    return dir;
}

} // namespace

HttpsPeer::HttpsPeer(const std::vector<HttpsAnswer>& answers, bool wrongHost)
{
    const fs::path& certs = CertDir();
    char tmpl[] = "/tmp/mv-peer-XXXXXX";
    if (!::mkdtemp(tmpl))
        throw std::runtime_error("mkdtemp failed");
    m_dir = tmpl;
    std::string json = "[";
    for (size_t i = 0; i < answers.size(); ++i)
    {
        const HttpsAnswer& a = answers[i];
        json += (i ? "," : "") + std::string("{\"status\":") + std::to_string(a.status) +
                ",\"body\":" + JsonText(a.body) + ",\"delay\":" + std::to_string(a.delaySeconds) +
                ",\"drop\":" + (a.drop ? "true" : "false") + ",\"endless\":" + (a.endless ? "true" : "false");
        if (!a.location.empty())
            json += ",\"location\":" + JsonText(a.location);
        json += "}";
    }
    json += "]";
    WriteFile(m_dir / "script.json", json);
    fs::create_directories(m_dir / "requests");
    std::string name = wrongHost ? "wrong" : "good";
    fs::path script = fs::path(MV_TEST_SUPPORT_DIR) / "https_peer.py";
    std::vector<std::string> args = {"python3",
                                     script.string(),
                                     (certs / (name + ".pem")).string(),
                                     (certs / (name + ".key")).string(),
                                     (m_dir / "script.json").string(),
                                     (m_dir / "requests").string(),
                                     (m_dir / "port").string()};
    m_pid = ::fork();
    if (m_pid == 0)
    {
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execvp("python3", argv.data());
        ::_exit(127);
    }
    for (int i = 0; i < 200 && !fs::exists(m_dir / "port"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    if (!fs::exists(m_dir / "port"))
        throw std::runtime_error("the HTTPS peer did not start");
    m_port = std::stoi(ReadFile(m_dir / "port"));
}

HttpsPeer::~HttpsPeer()
{
    if (m_pid > 0)
    {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(m_dir, ec);
}

std::string HttpsPeer::Url(const std::string& path) const
{
    return "https://127.0.0.1:" + std::to_string(m_port) + path;
}

fs::path HttpsPeer::CaFile()
{
    return CertDir() / "ca.pem";
}

std::vector<std::string> HttpsPeer::Bodies() const
{
    std::vector<std::string> out;
    for (int i = 0; fs::exists(m_dir / "requests" / (std::to_string(i) + ".body")); ++i)
        out.push_back(ReadFile(m_dir / "requests" / (std::to_string(i) + ".body")));
    return out;
}

std::vector<std::string> HttpsPeer::Heads() const
{
    std::vector<std::string> out;
    for (int i = 0; fs::exists(m_dir / "requests" / (std::to_string(i) + ".head")); ++i)
        out.push_back(ReadFile(m_dir / "requests" / (std::to_string(i) + ".head")));
    return out;
}

} // namespace mvtest
