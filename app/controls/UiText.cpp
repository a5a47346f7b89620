/*
 * Passes QML's text calls on to the free initials and formatPosition functions; positions are
 * truncated to whole milliseconds.
 */
#include "UiText.h"

#include "NameInitials.h"
#include "PlayTime.h"

namespace koru42 {

QString UiText::initials(const QString& name) const {
    return koru42::initials(name);
}

QString UiText::formatPosition(double positionMs) const {
    return koru42::formatPosition(std::chrono::milliseconds(qint64(positionMs)));
}

} // namespace koru42
