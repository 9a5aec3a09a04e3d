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
// The gateway answered with its Error element; serverMessage is its text.
std::string serverError(const std::string &serverMessage);
// The gateway's Error text for a login with an unknown user or a wrong password.
bool isLoginRefusal(const std::string &serverMessage);
// The enciphered rows of an answer cannot be deciphered.
std::string undecipherableRows();

}  // namespace ServerFailureText
