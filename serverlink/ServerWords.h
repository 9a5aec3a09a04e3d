#pragma once
// The fixed words that the scanner client and its server gateway share. Both ends must use
// the same values; tests/gateway/contract.ini repeats them for the test gateway (a test
// checks that the two agree). The shared key is not here: it is the installation's
// "ServerKey" (common/KeyFile.h).
namespace ServerWords {
// Script of the gateway on the host (10 characters) and the server database (6 characters).
inline constexpr const char *ScriptPath = "/mvxgw.php";
inline constexpr const char *Database = "murvex";

// Command words of the scanner client (4, 5 and 11 characters).
inline constexpr const char *PingCommand = "PING";
inline constexpr const char *LoginCommand = "LOGIN";
inline constexpr const char *BatchCommand = "EXECUTEMANY";

// Every batched statement is followed by the separator, and, when batched by size, by the
// line end. The separator is a control character that the quoting of texts sent to the
// server (STRWEB) never lets through, so it cannot occur inside a value.
inline constexpr char BatchSeparator = '\x1E';
inline constexpr const char *LineEnd = "\r\n";

// The encrypted answer element (4 characters) and the character that pads its plain text
// to a multiple of 8 bytes.
inline constexpr const char *EncryptedElement = "Data";
inline constexpr char FillCharacter = ' ';

// DeleteReg of a row deleted on the server; MurvexHttps of a configuration that uses TLS.
inline constexpr const char *DeleteMark = "S";
inline constexpr const char *HttpsMark = "S";

// The test gateway's Error text for a login with an unknown user or a wrong password digest.
// Other gateways word it their own way: the client tells a refused login by the exchange (a
// login refused after a good ping, see ServerFailureText.h); these words only confirm it.
inline constexpr const char *LoginRefused = "Unknown user or wrong password";

// Storage engine of the server tables (6 characters).
inline constexpr const char *Engine = "InnoDB";
}  // namespace ServerWords
