/*
 * Turns the visible and total counts into the translated count line and delays the change to it.
 * report stores the new text as pending and queues a single apply, so several reports in one pass
 * emit textChanged at most once. The last counts are kept so that a language switch can report
 * them again in the new language.
 */
#include "ListCount.h"

#include "L10n.h"
#include "Localization.h"

namespace koru42 {

ListCount::ListCount(QObject* parent) : QObject(parent) {
    // The line follows a language switch like every qsTr() text.
    connect(L10n::instance(), &L10n::languageChanged, this, [this] {
        if (last_)
            report(last_->first, last_->second);
    });
}

QString ListCount::textFor(int visible, int total) const {
    return koru42::tr(QStringLiteral("{v} von {n} sichtbar"),
                      {{QStringLiteral("v"), visible}, {QStringLiteral("n"), total}});
}

void ListCount::report(int visible, int total) {
    last_ = {visible, total};
    const QString text = textFor(visible, total);
    // A report is compared with the pending text if there is one, else with the shown text. A text
    // equal to it queues nothing.
    if (text == pending_.value_or(text_))
        return;
    const bool queued = pending_.has_value();
    pending_ = text;
    if (!queued)
        QMetaObject::invokeMethod(this, &ListCount::apply, Qt::QueuedConnection);
}

void ListCount::apply() {
    if (!pending_)
        return;
    const QString text = *pending_;
    pending_.reset();
    if (text == text_)
        return;
    text_ = text;
    Q_EMIT textChanged();
}

} // namespace koru42
