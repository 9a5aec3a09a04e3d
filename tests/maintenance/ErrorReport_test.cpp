/*
 * Tests the multipart error report. It covers the boundary and header strings and the exact bytes
 * of a body whose second part is either the log or a free text. It also makes a real post to a
 * local test server and compares the headers and body the server recorded. Failures must come back
 * as an empty reply rather than an exception.
 */
#include "MaintenanceFixture.h"
#include "TestServer.h"
#include "common/AnsiLiteral.h"
#include "maintenance/ErrorReport.h"

#include <gtest/gtest.h>

namespace {

// Thirty hyphens followed by the hex digits of 0x1a2b3c, as reportBoundary gives them.
const std::string boundary = "------------------------------1a2b3c";

}  // namespace

TEST(ErrorReportBody, BoundaryIsThirtyHyphensAndHexWithoutLeadingZeros)
{
    EXPECT_EQ(reportBoundary(0x1a2b3c), boundary);
    EXPECT_EQ(reportBoundary(0xdeadbeef), std::string(30, '-') + "deadbeef");
    // Leading zeros are dropped, so 0x0000000f gives just "f".
    EXPECT_EQ(reportBoundary(0x0000000f), std::string(30, '-') + "f");
    EXPECT_EQ(reportHeader(boundary), "Content-Type: multipart/form-data; boundary=\"" + boundary + "\"\r\n");
}

TEST(ErrorReportBody, LogPartHasExactBytes)
{
    // The body has a programa field carrying the program path, then the log as an Error.log file
    // part. The log gets a closing CRLF, and the body ends with the closing boundary and no line
    // break.
    const std::string expected = "--" + boundary + "\r\n"
                                 "Content-Disposition: form-data; name=\"programa\"\r\n"
                                 "\r\n"
                                 "/opt/murvex/murvex\r\n"
                                 "--" + boundary + "\r\n"
                                 "Content-Disposition: form-data; name=\"errorlog\"; filename=\"Error.log\"\r\n"
                                 "Content-Type: text/plain\r\n"
                                 "\r\n"
                                 "line 1\r\nline 2\r\n"
                                 "--" + boundary + "--";
    EXPECT_EQ(reportBody(boundary, "/opt/murvex/murvex", "line 1\r\nline 2"), expected);
}

TEST(ErrorReportBody, TextPartHasExactBytes)
{
    const std::string expected = "--" + boundary + "\r\n"
                                 "Content-Disposition: form-data; name=\"programa\"\r\n"
                                 "\r\n"
                                 "/opt/murvex/murvex\r\n"
                                 "--" + boundary + "\r\n"
                                 "Content-Disposition: form-data; name=\"texto\"\r\n"
                                 "\r\n"
                                 "Algo falló\r\n"_ansi
                                 "\r\n"
                                 "--" + boundary + "--";
    // When a text is given, the texto part takes the place of the log part, so the log argument
    // does not appear. The text is followed by two CRLFs.
    EXPECT_EQ(reportBody(boundary, "/opt/murvex/murvex", "ignored log", std::string("Algo falló"_ansi)), expected);
}

class ErrorReportPost : public MaintenanceTest
{
};

TEST_F(ErrorReportPost, ServerReceivesTheBodyAndHeadersAsBuilt)
{
    TestServer server(folder());
    const std::string body = reportBody(boundary, "/opt/murvex/murvex", "fallo");
    const std::string reply = postErrorReport(server.url("senderror.php"), reportHeader(boundary), body, 10000);

    EXPECT_EQ(reply, "OK");
    // postBody(1) and postHeaders(1) read what the server recorded for the first post.
    EXPECT_EQ(server.postBody(1), body);
    const std::string headers = server.postHeaders(1);
    EXPECT_NE(headers.find("Path: /senderror.php"), std::string::npos) << headers;
    EXPECT_NE(headers.find("User-Agent: SendError"), std::string::npos) << headers;
    EXPECT_NE(headers.find("Accept: text/*"), std::string::npos) << headers;
    EXPECT_NE(headers.find("Content-Type: multipart/form-data; boundary=\"" + boundary + "\""), std::string::npos)
        << headers;
}

TEST_F(ErrorReportPost, FailuresGiveAnEmptyReplyWithoutRaising)
{
    // This server's certificate is not trusted, so the post must fail before any body is
    // delivered.
    TestServer untrusted(folder(), false);
    EXPECT_EQ(postErrorReport(untrusted.url("senderror.php"), reportHeader(boundary), "x", 10000), "");
    EXPECT_EQ(untrusted.postBody(1), "") << "a peer whose certificate is not trusted gets nothing";
    EXPECT_EQ(postErrorReport(TestServer::refusedUrl("senderror.php"), reportHeader(boundary), "x", 10000), "");
    EXPECT_EQ(postErrorReport("http://127.0.0.1:1/senderror.php", reportHeader(boundary), "x", 10000), "")
        << "reports go over HTTPS only";
}
