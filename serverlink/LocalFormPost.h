#pragma once
// Posting a file with a user and password, as a multipart form, to the web script of the
// local machine's web server.
#include <string>

namespace LocalFormPostWords {
inline constexpr const char *host = "127.0.0.1";
inline constexpr int port = 80;
inline constexpr const char *script = "/murvex.php";
inline constexpr const char *userAgent = "Murvex";
inline constexpr int timeoutMs = 30000;
}  // namespace LocalFormPostWords

// The multipart form of the three fields (user, password, datafile with the file's bytes)
// and its content-type header. A name that would break the form's lines or quotes is kept
// without those characters.
struct MultipartForm
{
    std::string headers;
    std::string body;
};
MultipartForm multipartForm(const std::string &user, const std::string &password, const std::string &file,
                            const std::string &boundary);

// Posts the file's form; the reply text ("" when anything failed).
std::string SENDDATA(const std::string &user, const std::string &password, const std::string &file);
// Posts the headers and body to the local script; one read of at most 65536 bytes of the
// reply, or "" when anything failed. port: the local web server's.
std::string _SENDDATA(const std::string &headers, const std::string &body, int port = LocalFormPostWords::port);
