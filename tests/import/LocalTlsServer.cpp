#include "LocalTlsServer.h"

#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <httplib.h>

#include <stdexcept>

namespace koru42::test {

LocalTlsServer::LocalTlsServer(QString redirect) {
    const QString cert = dir_.path() + QStringLiteral("/cert.pem");
    certificate_ = cert;
    const QString key = dir_.path() + QStringLiteral("/key.pem");
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                   QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                   QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert});
    // If openssl is missing, runs longer than 30 seconds or fails, construction ends with an
    // exception before any server exists.
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        throw std::runtime_error("local TLS server: openssl could not make a certificate");
    server_ =
        std::make_unique<httplib::SSLServer>(cert.toLocal8Bit().constData(), key.toLocal8Bit().constData());
    if (!server_->is_valid())
        throw std::runtime_error("local TLS server: certificate not accepted");
    server_->set_keep_alive_max_count(1);
    server_->Get(".*", [redirect](const httplib::Request&, httplib::Response& response) {
        if (!redirect.isEmpty()) {
            response.status = 302;
            response.set_header("Location", redirect.toStdString());
            return;
        }
        response.set_content("[]", "application/json");
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0)
        throw std::runtime_error("local TLS server: no free port");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
}

// stop() makes listen_after_bind return on the server thread, and join waits for that; joining
// without stopping first would block for good.
LocalTlsServer::~LocalTlsServer() {
    server_->stop();
    thread_.join();
}

void LocalTlsServer::trustInThisProcess() const {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(QSslCertificate::fromPath(certificate_));
    QSslConfiguration::setDefaultConfiguration(configuration);
}

QString LocalTlsServer::base() const {
    return QStringLiteral("https://127.0.0.1:%1").arg(port_);
}

} // namespace koru42::test
