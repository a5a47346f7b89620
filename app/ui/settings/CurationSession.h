#pragma once

#include "CatalogRevision.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace koru42 {

// What a curation screen changed while it was open. When it goes away after a change, the catalog
// screens are told to rebuild (once, from the event loop, after the screen is gone); without a
// change nothing reloads.
class CurationSession : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(koru42::CatalogRevision* revision READ revision WRITE setRevision NOTIFY revisionChanged)
    Q_PROPERTY(bool changed READ changed NOTIFY changedChanged)
public:
    explicit CurationSession(QObject* parent = nullptr) : QObject(parent) {}
    ~CurationSession() override;

    CatalogRevision* revision() const { return revision_; }
    void setRevision(CatalogRevision* revision);
    bool changed() const { return changed_; }

    // Called before every change the user makes.
    Q_INVOKABLE void markChanged();

Q_SIGNALS:
    void revisionChanged();
    void changedChanged();

private:
    QPointer<CatalogRevision> revision_;
    bool changed_ = false;
};

} // namespace koru42
