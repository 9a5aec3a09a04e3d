#pragma once
// The error report sent to the maker's error-report server: a multipart form with the
// program's file name and either the last error's log or a free text.
// Texts are Windows-1252.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// 30 hyphens followed by the number in lower-case hexadecimal without leading zeros.
std::string reportBoundary(uint32_t number);
std::string newReportBoundary();
// "Content-Type: multipart/form-data; boundary="<boundary>"" and CR LF.
std::string reportHeader(const std::string &boundary);
// The form: the field "programa", then the file "errorlog" ("Error.log") or, when a text
// is given, the field "texto"; the closing delimiter has no line end after it.
std::string reportBody(const std::string &boundary, const std::string &programFile, const std::string &errorLog,
                       const std::optional<std::string> &text = std::nullopt);

// Posts the report to the address (HTTPS, peer verified, no proxy, user agent "SendError",
// accepting "text/*") and waits for the reply; returns at most 65536 bytes of it, or the
// empty text when the post failed. Never raises.
std::string postErrorReport(const std::string &url, const std::string &header, const std::string &body,
                            int timeoutMs);
// The same to the configured report address.
std::string DOSENDERROR(const std::string &header, const std::string &body);

// Builds the report from "Error.log" (secrets removed) or the text and posts it; the busy
// hook is on while it runs.
void QZSENDERROR(const std::optional<std::string> &text = std::nullopt);
void setReportBusyHook(std::function<void(bool busy)> hook);
