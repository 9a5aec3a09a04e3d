#pragma once
// The cause of a failed connection in words a shop assistant can act on (Windows-1252):
// refused, name not found, no answer in time, certificate, or the network's own words.
#include <QAbstractSocket>

#include <string>

std::string connectionFailureCause(QAbstractSocket::SocketError error, const std::string &host, int port);
