#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace koru42 {

class CatalogStore;
class OnDemandClient;
struct MediaItem;
struct VodInfo;

// The small facts under a film's name: year, genre, duration and "★ rating", those that are known,
// joined by " · ". The details win over the entry's own values; a rating of 0 says nothing.
QString filmFacts(const VodInfo& details, const MediaItem& item);

// The details of the film that plays, asked of its provider once per panel.
class FilmPanelModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_MOC_INCLUDE("CatalogStore.h")
    Q_MOC_INCLUDE("OnDemand.h")
    // The entry the panel is about.
    Q_PROPERTY(koru42::CatalogStore* catalog READ catalog WRITE setCatalog NOTIFY handlesChanged)
    // Asks the entry's provider.
    Q_PROPERTY(koru42::OnDemandClient* onDemand READ onDemand WRITE setOnDemand NOTIFY handlesChanged)
    Q_PROPERTY(qint64 itemId READ itemId WRITE setItemId NOTIFY itemIdChanged)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString facts READ facts NOTIFY changed)
    // True until the details arrived.
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QStringList cast READ cast NOTIFY changed)
    Q_PROPERTY(QString director READ director NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    // The details came and say nothing, and there is no description either.
    Q_PROPERTY(bool nothingKnown READ nothingKnown NOTIFY changed)
public:
    explicit FilmPanelModel(QObject* parent = nullptr);
    ~FilmPanelModel() override;

    CatalogStore* catalog() const { return catalog_; }
    void setCatalog(CatalogStore* catalog);
    OnDemandClient* onDemand() const { return onDemand_; }
    void setOnDemand(OnDemandClient* onDemand);
    qint64 itemId() const { return itemId_; }
    void setItemId(qint64 id);
    QString name() const;
    QString facts() const;
    bool loading() const { return !details_; }
    QStringList cast() const;
    QString director() const;
    QString description() const;
    bool nothingKnown() const;

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void handlesChanged();
    void itemIdChanged();
    void changed();

private:
    static QCoro::Task<void> load(QPointer<FilmPanelModel> self);

    CatalogStore* catalog_ = nullptr;
    OnDemandClient* onDemand_ = nullptr;
    qint64 itemId_ = 0;
    std::unique_ptr<MediaItem> item_;
    std::unique_ptr<VodInfo> details_;
};

} // namespace koru42
