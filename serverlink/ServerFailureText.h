#pragma once
// What a failed request to the server gateway tells the shop assistant (Windows-1252): what
// went wrong in plain words, then what to do. The technical text (the server's own message,
// the network's words, the start of an unreadable answer) goes to the log, never to the box.
#include <string>

namespace ServerFailureText {

// The transport made no exchange: the network's error code (QNetworkReply::NetworkError).
std::string noExchange(int networkError);
// The server answered with an empty body or with a body that is no answer of the gateway.
// status: the HTTP status (0 when unknown).
std::string emptyAnswer(int status);
std::string unreadableAnswer(int status);
// The exchange that the gateway refused with its Error element. The gateway belongs to the shop
// system and words its refusals as it likes; what was refused follows from the exchange: the
// ping is answered without error unless the request's signature (the shared key) is refused
// or the gateway cannot reach its database, so an Error to it names both causes unless the
// words confirm the key; a login refused after a good ping blames the user or the password;
// anything else is a failure of the operation.
enum class RefusedExchange { Ping, LoginAfterGoodPing, Other };
enum class RefusalCause { ServerKey, ServerKeyOrDatabase, UserOrPassword, HttpsRequired, Operation };
// The cause of an Error answer to the exchange. Words that the gateways share ("POST data
// empty", the test gateway's refusals of a signature and of a login) name their cause
// whatever the exchange.
RefusalCause refusalCause(RefusedExchange exchange, const std::string &serverMessage);
// What the user reads for that cause.
std::string refusalText(RefusalCause cause);
// The gateway answered a request other than the ping and the login with its Error element.
std::string serverError(const std::string &serverMessage);
// The enciphered rows of an answer cannot be deciphered.
std::string undecipherableRows();

}  // namespace ServerFailureText
