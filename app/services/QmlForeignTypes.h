/*
 * Registers existing store, player and source classes with QML under their own names, so those
 * classes need no QML macros of their own. Each empty gadget struct pairs QML_FOREIGN with the
 * real class and QML_NAMED_ELEMENT with the name QML uses. It also marks the type uncreatable. QML
 * code can then name the type, read its properties and call its invokables on objects handed in
 * from C++. Any attempt to instantiate one in QML fails with the given message. The structs hold
 * no data and nothing makes an instance of them.
 */
#pragma once

#include "CatalogStore.h"
#include "CurationStore.h"
#include "GuideStore.h"
#include "ItemSource.h"
#include "MpvPlayer.h"
#include "OnDemand.h"
#include "Playback.h"
#include "Store.h"
#include "UserListStore.h"

#include <QObject>
#include <QtQml/qqml.h>

// The store's and the player's types as QML sees them. Those layers know nothing of QML; the
// interface reaches their objects through the container and may name their types.

namespace koru42 {

struct ItemSourceForeign {
    // Q_GADGET gives the struct the meta-object that the QML registration macros read; the same
    // pattern repeats in every struct below.
    Q_GADGET
    QML_FOREIGN(koru42::ItemSource)
    QML_NAMED_ELEMENT(ItemSource)
    QML_UNCREATABLE("Item sources are created by their views' controllers")
};

struct ListSourceForeign {
    Q_GADGET
    QML_FOREIGN(koru42::ListSource)
    QML_NAMED_ELEMENT(ListSource)
    QML_UNCREATABLE("List sources are created by their views' controllers")
};

struct PagedItemsForeign {
    Q_GADGET
    QML_FOREIGN(koru42::PagedItems)
    QML_NAMED_ELEMENT(PagedItems)
    QML_UNCREATABLE("Paged sources are created by their views' controllers")
};

struct PlaybackForeign {
    Q_GADGET
    QML_FOREIGN(koru42::Playback)
    QML_NAMED_ELEMENT(Playback)
    QML_UNCREATABLE("owned by AppServices")
};

struct PlaybackLevelsForeign {
    Q_GADGET
    QML_FOREIGN(koru42::PlaybackLevels)
    QML_NAMED_ELEMENT(PlaybackLevels)
    QML_UNCREATABLE("owned by Playback")
};

struct MpvPlayerForeign {
    Q_GADGET
    QML_FOREIGN(koru42::MpvPlayer)
    QML_NAMED_ELEMENT(MpvPlayer)
    QML_UNCREATABLE("owned by Playback")
};

struct OnDemandClientForeign {
    Q_GADGET
    QML_FOREIGN(koru42::OnDemandClient)
    QML_NAMED_ELEMENT(OnDemandClient)
    QML_UNCREATABLE("owned by AppServices")
};

struct StoreForeign {
    Q_GADGET
    QML_FOREIGN(koru42::Store)
    QML_NAMED_ELEMENT(Store)
    QML_UNCREATABLE("owned by the store")
};

struct CatalogStoreForeign {
    Q_GADGET
    QML_FOREIGN(koru42::CatalogStore)
    QML_NAMED_ELEMENT(CatalogStore)
    QML_UNCREATABLE("owned by the store")
};

struct UserListStoreForeign {
    Q_GADGET
    QML_FOREIGN(koru42::UserListStore)
    QML_NAMED_ELEMENT(UserListStore)
    QML_UNCREATABLE("owned by the store")
};

struct CurationStoreForeign {
    Q_GADGET
    QML_FOREIGN(koru42::CurationStore)
    QML_NAMED_ELEMENT(CurationStore)
    QML_UNCREATABLE("owned by the store")
};

struct GuideStoreForeign {
    Q_GADGET
    QML_FOREIGN(koru42::GuideStore)
    QML_NAMED_ELEMENT(GuideStore)
    QML_UNCREATABLE("owned by the store")
};

} // namespace koru42
