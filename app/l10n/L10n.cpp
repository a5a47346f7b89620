#include "L10n.h"

#include <QJSEngine>

namespace koru42 {

namespace {

TrParams toParams(const QVariantMap& map) {
    TrParams params;
    params.reserve(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        params.append({it.key(), it.value()});
    return params;
}

} // namespace

L10n::L10n(QObject* parent) : QObject(parent) {}

L10n* L10n::instance() {
    // Created on first use (on the UI thread) and kept for the whole run, like the language itself.
    static L10n* const state = new L10n;
    return state;
}

L10n* L10n::create(QQmlEngine* /*qmlEngine*/, QJSEngine* /*jsEngine*/) {
    L10n* state = instance();
    // Shared by every engine: no engine may delete it.
    QJSEngine::setObjectOwnership(state, QJSEngine::CppOwnership);
    return state;
}

QString L10n::language() const {
    return appLanguageCode(currentLanguage());
}

QString L10n::fill(const QString& text, const QVariantMap& params) const {
    return fillPlaceholders(text, toParams(params));
}

QString L10n::tr(const QString& text, const QVariantMap& params) const {
    return koru42::tr(text, toParams(params));
}

} // namespace koru42
