#pragma once

#include "TestSupport.h"

#include <QString>

#include <memory>
#include <thread>

namespace httplib {
class SSLServer;
}

namespace koru42::test {

// An https endpoint on 127.0.0.1 whose certificate nobody trusts: a fresh self-signed one made for
// this run. Any request gets "[]" — if the client ever gets that far — or a redirect when one is set.
class LocalTlsServer {
public:
    // `redirect`: every request is answered with 302 to this address.
    explicit LocalTlsServer(QString redirect = QString());
    ~LocalTlsServer();
    LocalTlsServer(const LocalTlsServer&) = delete;
    LocalTlsServer& operator=(const LocalTlsServer&) = delete;

    // "https://127.0.0.1:<port>"
    QString base() const;
    // Makes this process's new connections trust the certificate, as if it came from a real authority.
    void trustInThisProcess() const;

private:
    TempDir dir_;
    QString certificate_;
    std::unique_ptr<httplib::SSLServer> server_;
    int port_ = 0;
    std::thread thread_;
};

} // namespace koru42::test
