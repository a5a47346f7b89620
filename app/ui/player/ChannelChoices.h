#pragma once

#include "ItemSource.h"
#include "LiveList.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace koru42 {

class Store;
class Playback;
class UserListStore;

// The channels of the live list that plays, fixed when the channel sheet opens: the live favourites
// (read once) for a favourites list, else the list's category, or all channels, in its sort order,
// paged. Rows not loaded yet have no entry; asking for one loads its page.
class ChannelChoices : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_MOC_INCLUDE("Store.h")
    Q_MOC_INCLUDE("Playback.h")
    Q_MOC_INCLUDE("UserListStore.h")
    // The live list that plays, and the channel picked.
    Q_PROPERTY(koru42::Playback* playback READ playback WRITE setPlayback NOTIFY handlesChanged)
    // The store a category or all channels are paged from.
    Q_PROPERTY(koru42::Store* store READ store WRITE setStore NOTIFY handlesChanged)
    // The live favourites.
    Q_PROPERTY(koru42::UserListStore* userLists READ userLists WRITE setUserLists NOTIFY handlesChanged)
    // Something live plays; without it the sheet has nothing to show.
    Q_PROPERTY(bool available READ available NOTIFY ready)
    Q_PROPERTY(bool favorites READ favorites NOTIFY ready)
    // The playing channel's place in the list.
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY ready)
    Q_PROPERTY(koru42::ItemSource* source READ source NOTIFY ready)
public:
    explicit ChannelChoices(QObject* parent = nullptr);
    ~ChannelChoices() override;

    Playback* playback() const;
    void setPlayback(Playback* playback);
    Store* store() const;
    void setStore(Store* store);
    UserListStore* userLists() const;
    void setUserLists(UserListStore* userLists);
    bool available() const { return context_.has_value(); }
    bool favorites() const { return context_ && context_->favorites; }
    int currentIndex() const { return context_ ? context_->index : -1; }
    ItemSource* source() const { return source_; }

    // What row `index` shows before the name: its place for favourites, else the channel's number
    // when it has one, else its place. `item` is the row's entry as the source gives it.
    Q_INVOKABLE QString leading(int index, const QVariant& item) const;
    // Plays the channel at `index` in this list; nothing while its row is not loaded.
    Q_INVOKABLE bool play(int index);

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void handlesChanged();
    // The list has been fixed (once, when the sheet is complete).
    void ready();

private:
    static QCoro::Task<void> fillFavorites(QPointer<ChannelChoices> self, QPointer<ListSource> list);

    QPointer<Playback> playback_;
    QPointer<Store> store_;
    QPointer<UserListStore> userLists_;
    std::optional<LiveContext> context_;
    ItemSource* source_ = nullptr;
};

} // namespace koru42
