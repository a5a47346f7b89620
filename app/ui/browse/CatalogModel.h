#pragma once

#include "AppServices.h"
#include "Records.h"
#include "StoreWatch.h"
#include "ViewSettings.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace koru42 {

// The pages of one catalog tab: the continue-watching page (films and series with something started),
// the all-categories page and one page per category, and the page to open first (the category last
// shown for the kind). Loaded once; a new catalog revision makes a new model. The continue page joins
// the loaded pages (in front) when the first resume point of the kind is stored.
class CatalogModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_MOC_INCLUDE("AppServices.h")
    Q_PROPERTY(koru42::AppServices* services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    // One map per page: list (a PageSource list), categoryId, name (the category's name; empty for
    // the continue and all-categories pages, which QML labels itself).
    Q_PROPERTY(QVariantList pages READ pages NOTIFY pagesChanged)
    Q_PROPERTY(int initialPage READ initialPage NOTIFY loadedChanged)
    Q_PROPERTY(bool hasContinue READ hasContinue NOTIFY pagesChanged)
    // The kind's sort order, following the header's sort button.
    Q_PROPERTY(koru42::SortMode sort READ sort NOTIFY sortChanged)
public:
    explicit CatalogModel(QObject* parent = nullptr);

    AppServices* services() const { return services_; }
    void setServices(AppServices* services);
    QString kind() const { return kind_; }
    void setKind(const QString& kind);
    bool loaded() const { return loaded_; }
    QVariantList pages() const { return pages_; }
    int initialPage() const { return initialPage_; }
    bool hasContinue() const { return hasContinue_; }
    SortMode sort() const;

    // Remembers the page as the kind's last category (the all-categories page as none).
    Q_INVOKABLE void rememberPage(int index);

    void classBegin() override {}
    void componentComplete() override;

    // The name a page is remembered by; nothing for the all-categories page.
    static std::optional<QString> rememberedName(const QVariantMap& page);

Q_SIGNALS:
    void servicesChanged();
    void kindChanged();
    void loadedChanged();
    void pagesChanged();
    // The continue page was put in front of the loaded pages: every page moved one place on.
    void continueAdded();
    void sortChanged();

private:
    QCoro::Task<void> load();
    void followSort();
    void awaitContinue(MediaKind kind);

    QPointer<AppServices> services_;
    QString kind_;
    bool complete_ = false;
    bool started_ = false;
    bool loaded_ = false;
    bool hasContinue_ = false;
    QVariantList pages_;
    int initialPage_ = 0;
    StoreWatch continueWatch_;
};

} // namespace koru42
