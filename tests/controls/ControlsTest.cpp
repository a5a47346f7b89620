// Shared controls in the real window: the favourite star against the real store, the
// start-position sheet, the power button's dialog and the design scale.
#include "UiFixture.h"

#include "ItemSource.h"
#include "Store.h"

#include <QBuffer>
#include <QSignalSpy>
#include <httplib.h>

#include <atomic>
#include <thread>

using namespace koru42;
using namespace koru42::test;

namespace {

// Awaits a page of live items from the store's catalog and converts its first item. An empty page
// gives an empty map, which the caller asserts against.
QVariantMap firstLiveItem(AppServices& services) {
    const auto page = await(services.store()->catalog().itemsPage(MediaKind::live, 0, 2, std::nullopt));
    return page.isEmpty() ? QVariantMap() : ItemSource::toVariantMap(page.first());
}

// A star whose caller follows the favourite keys, as tiles do.
const QByteArray kStar = R"(FavoriteToggleStar {
    objectName: "star"; x: 20; y: 20; size: 20
    isFavorite: item !== null && ServiceScope.services.favorites.count >= 0
                && ServiceScope.services.favorites.contains(item.itemKey)
    onToggled: (entry) => ServiceScope.services.favorites.toggle(entry)
})";

} // namespace

// The star must show the new state on the click itself through a local override, then drop that
// override once the store's favourites agree.
TEST(FavoriteStar, FlipsAtOnceAndFollowsTheStore) {
    Ui ui;
    ASSERT_NE(ui.window, nullptr);
    const QVariantMap entry = firstLiveItem(*ui.services);
    ASSERT_FALSE(entry.isEmpty());
    const QString key = entry.value(QStringLiteral("itemKey")).toString();
    QQuickItem* star = ui.add(kStar);
    star->setProperty("item", entry);

    ui.click(star);
    EXPECT_TRUE(star->property("shown").toBool()) << "flips before the store answers";
    EXPECT_TRUE(waitUntil([&] { return ui.services->favorites()->contains(key); }));
    // override returns to null when the store has caught up; after that, shown follows isFavorite
    // alone.
    EXPECT_TRUE(waitUntil([&] { return star->property("override").isNull(); })) << "store caught up";
    EXPECT_TRUE(star->property("shown").toBool());

    // Two quick clicks: filled then hollow, two toggles; the store ends where the look ends.
    ui.click(star);
    EXPECT_FALSE(star->property("shown").toBool());
    ui.click(star);
    EXPECT_TRUE(star->property("shown").toBool());
    // Gives both toggles time to reach the store, which must end with the entry as a favourite,
    // matching the last look.
    ui.settle(300);
    EXPECT_TRUE(waitUntil([&] { return star->property("override").isNull(); }));
    EXPECT_TRUE(ui.services->favorites()->contains(key));
    EXPECT_TRUE(star->property("shown").toBool());

    // A star given another entry while an override is pending shows that entry's state.
    ui.click(star);
    EXPECT_FALSE(star->property("shown").toBool());
    // A copy with another id and a key that no favourite has.
    QVariantMap other = entry;
    other[QStringLiteral("id")] = entry.value(QStringLiteral("id")).toLongLong() + 100000;
    other[QStringLiteral("itemKey")] = QStringLiteral("live|no-such-entry");
    star->setProperty("item", other);
    // Changing item clears a pending override at once, so shown follows the new entry, which is
    // not a favourite.
    EXPECT_TRUE(star->property("override").isNull());
    EXPECT_FALSE(star->property("shown").toBool());
    // The click made before the swap still reaches the store and removes the first entry.
    EXPECT_TRUE(waitUntil([&] { return !ui.services->favorites()->contains(key); }));
}

TEST(FavoriteStar, PaintsGoldWhenFilledAndAnOutlineWhenNot) {
    Ui ui;
    ASSERT_NE(ui.window, nullptr);
    // Filled and hollow, light and dark, on the window's background.
    QQuickItem* stars = ui.add(R"(Row {
        x: 20; y: 20; spacing: 10
        StarPainter { width: 40; height: 40; filled: true }
        StarPainter { width: 40; height: 40; filled: false; strokeWidth: 1.3; dark: true }
        StarPainter { width: 40; height: 40; filled: false; strokeWidth: 1.3; dark: false }
    })");
    ASSERT_NE(stars, nullptr);
    ui.settle(100);
    const QImage shot = ui.window->grabWindow();
    const QPoint origin = stars->mapToScene(QPointF(0, 0)).toPoint();
    // Each star sits 50 pixels further right, its width of 40 plus the row spacing of 10, measured
    // from the row's origin in the scene.
    const auto at = [&](int star, int x, int y) {
        return shot.pixelColor(origin + QPoint(star * 50 + x, y));
    };
    // A point near the middle of the filled 40 by 40 star must be gold: high red, fair green, low
    // blue.
    const QColor centre = at(0, 20, 28);
    EXPECT_GT(centre.red(), 200) << "gold";
    EXPECT_GT(centre.green(), 120);
    EXPECT_LT(centre.blue(), 120);
    // The top-left pixel lies outside the star shape and must match the window background exactly.
    EXPECT_EQ(at(0, 1, 1), QColor("#0A0C10")) << "outside the star stays background";
    // The hollow star's top tip is bright, while its inside must be no lighter than the
    // background.
    EXPECT_GT(at(1, 20, 1).lightness(), 120) << "the hollow star's white tip";
    EXPECT_LE(at(1, 20, 28).lightness(), QColor("#0A0C10").lightness()) << "dark fill inside";
    EXPECT_GT(at(2, 20, 28).lightness(), at(1, 20, 28).lightness()) << "light fill brighter than dark";
}

// Clicking must not give the star active focus, and Tab must not reach it.
TEST(FavoriteStar, TakesNoKeyboardFocus) {
    Ui ui;
    ASSERT_NE(ui.window, nullptr);
    QQuickItem* star = ui.add(kStar);
    ui.click(star);
    EXPECT_FALSE(star->hasActiveFocus());
    EXPECT_FALSE(star->activeFocusOnTab());
}

TEST(StartPositionSheet, OffersContinueAndFromTheStart) {
    Ui ui;
    ASSERT_NE(ui.window, nullptr);
    QQuickItem* host = ui.add(R"(Item {
        id: host
        property var result: "none"
        property alias sheet: sheet
        StartPositionSheet { id: sheet; onChosen: (start) => host.result = start }
    })");
    QObject* sheet = host->property("sheet").value<QObject*>();
    // Resets result, calls the sheet's ask with a position in milliseconds and a title, and lets
    // the sheet open.
    auto ask = [&](double positionMs) {
        host->setProperty("result", QStringLiteral("none"));
        QMetaObject::invokeMethod(sheet, "ask", Q_ARG(QVariant, positionMs),
                                  Q_ARG(QVariant, QStringLiteral("Film")));
        ui.settle(200);
    };

    // 125000 ms is 2 minutes 5 seconds, shown as 2:05.
    ask(125000);
    EXPECT_EQ(ui.focused()->property("text").toString(), QStringLiteral("Weiterschauen ab 2:05"))
        << "the continue button takes the focus";
    ui.key(Qt::Key_Return);
    ui.settle(200);
    // Choosing to continue reports the asked position.
    EXPECT_EQ(host->property("result").toDouble(), 125000);

    // 3723000 ms is 1 hour, 2 minutes and 3 seconds, so the hours appear and the minutes get two
    // digits: 1:02:03.
    ask(3723000);
    EXPECT_EQ(ui.focused()->property("text").toString(), QStringLiteral("Weiterschauen ab 1:02:03"));
    ui.key(Qt::Key_Down);
    EXPECT_EQ(ui.focused()->property("text").toString(), QStringLiteral("Von vorn"));
    ui.key(Qt::Key_Return);
    ui.settle(200);
    // Choosing from the start reports zero.
    EXPECT_EQ(host->property("result").toDouble(), 0);

    ask(125000);
    // Escape hides the sheet and leaves result null, unlike either choice.
    ui.key(Qt::Key_Escape);
    ui.settle(200);
    EXPECT_TRUE(host->property("result").isNull()) << "dismissed";
    EXPECT_FALSE(sheet->property("visible").toBool());
}

// The power button opens a question whose cancel button takes the focus. Both Escape and choosing
// cancel must return the focus to the button and never emit quitRequested.
TEST(PowerButton, CancellingTheQuestionKeepsTheApplication) {
    Ui ui;
    ASSERT_NE(ui.window, nullptr);
    // Counts quitRequested emissions over the whole test.
    QSignalSpy leaving(ui.services.get(), &AppServices::quitRequested);
    QQuickItem* power = ui.item("powerButton");
    ASSERT_NE(power, nullptr);
    power->forceActiveFocus();
    ui.key(Qt::Key_Return);
    ui.settle(200);
    EXPECT_EQ(ui.focused()->property("text").toString(), QStringLiteral("Abbrechen"));
    ui.key(Qt::Key_Escape);
    ui.settle(200);
    EXPECT_EQ(ui.focused(), power) << "the focus goes back to the button";

    ui.key(Qt::Key_Return);
    ui.settle(200);
    ui.key(Qt::Key_Return); // "Abbrechen" has the focus
    ui.settle(200);
    EXPECT_EQ(ui.focused(), power);
    EXPECT_EQ(leaving.count(), 0);
}

// Content is laid out at a design size and scaled to fit. 1920 by 1080 gives 1280 by 720 drawn at
// 1.5, and 640 by 720 gives 1280 by 1440 at 0.5. A width within a pixel of 1280 stays unscaled.
TEST(DesignScale, ScalesToTheDesignWidthOnlyWhenEnabled) {
    Ui ui;
    ASSERT_NE(ui.window, nullptr);
    QQuickItem* scaler = ui.add(
        R"(DesignScale { property alias inner: inner; Item { id: inner; width: parent.width; height: parent.height } })");
    // inner fills its parent, so its size shows the layout size and its parent's scale shows the
    // drawing factor.
    auto* inner = scaler->property("inner").value<QQuickItem*>();
    const struct {
        bool enabled;
        double width, height;
        double seenWidth, seenHeight, drawnScale;
    } cases[] = {
        {false, 1920, 1080, 1920, 1080, 1.0}, // desktop: the real size
        {true, 1920, 1080, 1280, 720, 1.5},
        {true, 1280.4, 720, 1280.4, 720, 1.0}, // less than one pixel off: unscaled
        {true, 640, 720, 1280, 1440, 0.5},
    };
    for (const auto& c : cases) {
        scaler->setProperty("enabled", c.enabled);
        scaler->setSize(QSizeF(c.width, c.height));
        ui.settle(20);
        EXPECT_DOUBLE_EQ(inner->width(), c.seenWidth) << c.width;
        EXPECT_DOUBLE_EQ(inner->height(), c.seenHeight) << c.width;
        EXPECT_DOUBLE_EQ(inner->parentItem()->scale(), c.drawnScale) << c.width;
    }
}

namespace {

// Serves one picture over HTTP on 127.0.0.1 and counts the requests.
struct PictureServer {
    httplib::Server server;
    std::thread thread;
    std::atomic<int> hits{0};
    int port = 0;

    explicit PictureServer(const QImage& picture) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        server.Get("/logo.png",
                   [this, body = png.toStdString()](const httplib::Request&, httplib::Response& res) {
                       ++hits;
                       res.set_header("Cache-Control", "max-age=3600");
                       res.set_content(body, "image/png");
                   });
        // Binding happens before the thread starts, so port is known when the constructor returns.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    // stop makes listen_after_bind return, so join can finish.
    ~PictureServer() {
        server.stop();
        thread.join();
    }
    // The /logo.png route ignores query strings, so tests add ?1 or ?2 to make distinct addresses
    // for one picture.
    QByteArray url() const { return "http://127.0.0.1:" + QByteArray::number(port) + "/logo.png"; }
};

} // namespace

TEST(MediaImage, ShowsTheNameTileUnlessThePictureLoads) {
    Ui ui;
    ASSERT_NE(ui.window, nullptr);
    // The addresses are spliced into the QML text as literals: strings carry their own quotes and
    // null stays bare. Each is expected to give no picture.
    for (const QByteArray& url : {QByteArray("\"\""), QByteArray("\"ftp://example.org/logo.png\""),
                                  QByteArray("\"http://127.0.0.1:9/missing.png\""), QByteArray("null")}) {
        QQuickItem* image =
            ui.add("MediaImage { width: 120; height: 90; name: 'Das Erste HD'; url: " + url + " }");
        ui.settle(300);
        EXPECT_FALSE(image->property("ready").toBool()) << url.constData();
        EXPECT_NE(Ui::find(image, QStringLiteral("nameTile")), nullptr) << url.constData();
        // Each image is deleted before the next is added.
        delete image;
    }
}

TEST(MediaImage, HeldPictureStaysAndANewAddressWaitsForTheRelease) {
    Ui ui;
    ASSERT_NE(ui.window, nullptr);
    QImage red(40, 60, QImage::Format_ARGB32);
    red.fill(Qt::red);
    PictureServer server(red);
    QQuickItem* image =
        ui.add("MediaImage { width: 80; height: 120; name: 'Film'; url: '" + server.url() + "?1' }");
    ASSERT_TRUE(waitUntil([&] { return image->property("ready").toBool(); }));
    ASSERT_EQ(server.hits, 1);

    // hold keeps the shown picture. A new url while held clears ready but starts no request until
    // hold is released.
    image->setProperty("hold", true);
    ui.settle(100);
    EXPECT_TRUE(image->property("ready").toBool()) << "a shown picture stays while held";
    // Another entry in the same tile: no picture of the old one, and no request until released.
    image->setProperty("url", QString::fromUtf8(server.url() + "?2"));
    ui.settle(300);
    EXPECT_FALSE(image->property("ready").toBool());
    EXPECT_EQ(server.hits, 1);
    image->setProperty("hold", false);
    EXPECT_TRUE(waitUntil([&] { return image->property("ready").toBool(); }));
    EXPECT_EQ(server.hits, 2);
}

TEST(MediaImage, WhiteLogoGetsTheDarkPlateMeasuredOncePerAddress) {
    Ui ui;
    ASSERT_NE(ui.window, nullptr);
    QImage white(64, 32, QImage::Format_ARGB32);
    white.fill(Qt::transparent);
    // Transparent except a white band across rows 8 to 23, so the logo is white on nothing and
    // needs the dark plate.
    for (int y = 8; y < 24; ++y)
        for (int x = 0; x < 64; ++x)
            white.setPixelColor(x, y, Qt::white);
    PictureServer server(white);

    const QByteArray qml =
        "MediaImage { width: 120; height: 90; logo: true; name: 'Logo'; url: '" + server.url() + "' }";
    QQuickItem* first = ui.add(qml);
    ASSERT_TRUE(waitUntil([&] { return first->property("ready").toBool(); }));
    QQuickItem* plate = Ui::find(first, QStringLiteral("adaptiveLogo"));
    ASSERT_NE(plate, nullptr);
    EXPECT_TRUE(waitUntil([&] { return plate->property("color").value<QColor>() == QColor("#252B38"); }));
    // sourceSize width 120 follows the item width, not the picture's 64 pixels.
    EXPECT_EQ(plate->property("sourceSize").toSize().width(), 120) << "decoded at the shown width";

    // A second tile with the same address knows its plate at once.
    QQuickItem* second = ui.add(qml);
    ASSERT_TRUE(waitUntil([&] { return Ui::find(second, QStringLiteral("adaptiveLogo")) != nullptr; }));
    EXPECT_EQ(Ui::find(second, QStringLiteral("adaptiveLogo"))->property("_plate").value<QColor>(),
              QColor("#252B38"));
    ui.settle(200);
    // One request in total: the second tile got its picture and plate without another request.
    EXPECT_EQ(server.hits.load(), 1) << "the measurement is served by the disk cache";
}

TEST(UpdateNotice, CentredAtMost480WideAndScrollableWhenLow) {
    Ui ui;
    ASSERT_NE(ui.window, nullptr);
    QQuickItem* notice = ui.add(R"(UpdateNotice {
        width: 1280; height: 100
        info: ({ version: "2.1.0", build: 210, notes: "", url: "", mandatory: true })
    })");
    // Reaches the scrolling area as the notice's first child and the frame as the first child of
    // its content item, so this depends on the notice's item order.
    auto* flick = notice->childItems().first();
    auto* frame = flick->property("contentItem").value<QQuickItem*>()->childItems().first();
    EXPECT_EQ(frame->width(), 480);
    // At width 1280 the frame is capped at 480 and centred: x = (1280 - 480) / 2 = 400.
    EXPECT_EQ(frame->x(), (1280 - 480) / 2);
    EXPECT_GT(flick->property("contentHeight").toDouble(), 100) << "too low for the panel: it scrolls";
    notice->setSize(QSizeF(400, 900));
    ui.settle();
    // At width 400 the cap no longer applies, so the frame is 400 minus 64.
    EXPECT_EQ(frame->width(), 400 - 64) << "32 of padding on each side";
}

TEST(MediaImage, PosterFillsTheBoxWithRoundedCorners) {
    Ui ui;
    ASSERT_NE(ui.window, nullptr);
    QImage white(300, 200, QImage::Format_ARGB32);
    white.fill(Qt::white);
    PictureServer server(white);
    QQuickItem* poster =
        ui.add("MediaImage { x: 40; y: 40; width: 160; height: 240; radius: 16; name: 'Film'; url: '" +
               server.url() + "' }");
    ASSERT_TRUE(waitUntil([&] { return poster->property("ready").toBool(); }));
    ui.settle(200);
    const QImage shot = ui.window->grabWindow();
    const QPoint origin = poster->mapToScene(QPointF(0, 0)).toPoint();
    // The centre of the 160 by 240 box is white, so the 300 by 200 picture is scaled to cover the
    // box rather than fit inside it.
    EXPECT_EQ(shot.pixelColor(origin + QPoint(80, 120)), QColor(Qt::white)) << "cropped to fill the box";
    // With radius 16, the pixels at (1,1) and (158,238) fall outside the rounded corners and show
    // the background.
    EXPECT_EQ(shot.pixelColor(origin + QPoint(1, 1)), QColor("#0A0C10")) << "the corner is cut away";
    EXPECT_EQ(shot.pixelColor(origin + QPoint(158, 238)), QColor("#0A0C10"));
    // (16,1) lies on the straight top edge, past the corner's radius.
    EXPECT_EQ(shot.pixelColor(origin + QPoint(16, 1)), QColor(Qt::white)) << "straight edges stay";
}
