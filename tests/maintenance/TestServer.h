#pragma once
// A local HTTPS server for the tests (test_server.py on 127.0.0.1), with a throwaway
// certificate made by openssl when first needed and trusted by the maintenance
// connections of this test program. Verification stays on.
#include "TempDir.h"

#include <QProcess>

#include <memory>
#include <string>

class TestServer
{
public:
    // Serves root; trusted: its certificate is the one this program trusts (otherwise a
    // second certificate that nothing trusts).
    explicit TestServer(const std::string &root, bool trusted = true);
    ~TestServer();

    int port() const { return m_port; }
    std::string url(const std::string &path) const;
    const std::string &postsFolder() const { return m_posts.path(); }
    // Body and headers of the n-th POST (from 1); empty when there was none.
    std::string postBody(int n) const;
    std::string postHeaders(int n) const;

    // An https address on a port where nothing listens.
    static std::string refusedUrl(const std::string &path);

private:
    TempDir m_posts;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
};

// Writes a file (bytes as given) and, when wanted, its published checksum beside it.
void writeFile(const std::string &path, const std::string &bytes);
void publishChecksum(const std::string &path);
std::string sha256Hex(const std::string &bytes);
