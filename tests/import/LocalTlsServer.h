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
// this run. Any request gets "[]" — if the client ever gets that far.
class LocalTlsServer {
public:
    LocalTlsServer();
    ~LocalTlsServer();
    LocalTlsServer(const LocalTlsServer&) = delete;
    LocalTlsServer& operator=(const LocalTlsServer&) = delete;

    // "https://127.0.0.1:<port>"
    QString base() const;

private:
    TempDir dir_;
    std::unique_ptr<httplib::SSLServer> server_;
    int port_ = 0;
    std::thread thread_;
};

} // namespace koru42::test
