#pragma once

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

class AppSettings;
class CatalogStore;
class UserListStore;

// The pages of one catalog tab: the continue-watching page (films and series with something started),
// the all-categories page and one page per category, and the page to open first (the category last
// shown for the kind). Loaded once; a new catalog revision makes a new model. The continue page joins
// the loaded pages (in front) when the first resume point of the kind is stored.
class CatalogModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_MOC_INCLUDE("AppSettings.h")
    Q_MOC_INCLUDE("CatalogStore.h")
    Q_MOC_INCLUDE("UserListStore.h")
    // The sort order and the last category shown.
    Q_PROPERTY(koru42::AppSettings* settings READ settings WRITE setSettings NOTIFY handlesChanged)
    // The categories with entries.
    Q_PROPERTY(koru42::CatalogStore* catalog READ catalog WRITE setCatalog NOTIFY handlesChanged)
    // Whether the kind has something to continue.
    Q_PROPERTY(koru42::UserListStore* userLists READ userLists WRITE setUserLists NOTIFY handlesChanged)
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    // One map per page: list (a PageSource list), categoryId, name (the category's name; empty for
    // the continue and all-categories pages, which QML labels itself), locked (a closed chip: the
    // parental lock keeps its entries until the PIN is given).
    Q_PROPERTY(QVariantList pages READ pages NOTIFY pagesChanged)
    Q_PROPERTY(int initialPage READ initialPage NOTIFY loadedChanged)
    Q_PROPERTY(bool hasContinue READ hasContinue NOTIFY pagesChanged)
    // The kind's sort order, following the header's sort button.
    Q_PROPERTY(koru42::SortMode sort READ sort NOTIFY sortChanged)
public:
    explicit CatalogModel(QObject* parent = nullptr);

    AppSettings* settings() const;
    void setSettings(AppSettings* settings);
    CatalogStore* catalog() const;
    void setCatalog(CatalogStore* catalog);
    UserListStore* userLists() const;
    void setUserLists(UserListStore* userLists);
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
    void handlesChanged();
    void kindChanged();
    void loadedChanged();
    void pagesChanged();
    // The continue page was put in front of the loaded pages: every page moved one place on.
    void continueAdded();
    void sortChanged();

private:
    // Loads once every handle is there, when it has not yet.
    void maybeLoad();
    QCoro::Task<void> load();
    void followSort();
    void awaitContinue(MediaKind kind);

    QPointer<AppSettings> settings_;
    QPointer<CatalogStore> catalog_;
    QPointer<UserListStore> userLists_;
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
