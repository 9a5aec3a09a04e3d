/*
 * Keeps a process-wide, mutex-guarded list of extra certificate authorities. It builds the TLS
 * configuration for maintenance connections from Qt's default configuration, with peer
 * verification on, and appends the extra authorities when there are any. Certificates are only
 * ever added, and a configuration built before an addition does not contain it.
 */
#include "maintenance/TlsTrust.h"

#include <mutex>

namespace {

std::mutex trustLock;

// A function-local static is built on first use whatever the static initialisation order is, and
// both uses here hold trustLock.
QList<QSslCertificate> &addedCertificates()
{
    static QList<QSslCertificate> certificates;
    return certificates;
}

}  // namespace

QSslConfiguration maintenanceTlsConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    std::lock_guard guard(trustLock);
    if (!addedCertificates().isEmpty()) {
        QList<QSslCertificate> authorities = configuration.caCertificates();
        authorities += addedCertificates();
        configuration.setCaCertificates(authorities);
    }
    return configuration;
}

void addTrustedCertificates(const QList<QSslCertificate> &certificates)
{
    std::lock_guard guard(trustLock);
    addedCertificates() += certificates;
}
