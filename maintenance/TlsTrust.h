#pragma once
// The TLS settings of the update and report connections: the system's certificate
// authorities plus any added here (a private update server's own authority, or a test's
// throwaway one). Peers are always verified.
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>

QSslConfiguration maintenanceTlsConfiguration();
void addTrustedCertificates(const QList<QSslCertificate> &certificates);
