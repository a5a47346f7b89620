#pragma once

#include <QString>
#include <QStringView>

namespace koru42 {

// `text` with the credentials of every address in it replaced by "***": the user information before
// the host, the values of username/password (also user/pass) query parameters, and the two account
// segments of Xtream stream paths (/live/USER/PASS/…, /movie/…, /series/…, /timeshift/…, and the short
// form /USER/PASS/ID). Every line that may quote a provider or stream address goes through this
// before it is logged.
QString redactAddresses(QStringView text);

} // namespace koru42
