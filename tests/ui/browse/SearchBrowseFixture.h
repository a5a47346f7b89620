#pragma once

#include "UiFixture.h"

#include "ItemKey.h"
#include "LocalProvider.h"
#include "MediaServer.h"
#include "Playback.h"
#include "SearchModel.h"
#include "SqlConnection.h"

#include <QQmlProperty>

#include <future>
#include <optional>

namespace koru42::test {

// Holds the store's one worker (a statement that waits) until released, so that every store call
// asked meanwhile waits behind it, as behind a slow statement.
class StoreHold {
public:
    explicit StoreHold(Store& database) {
        std::shared_future<void> gate = gate_.get_future().share();
        job_.emplace(database.run([gate](SqlConnection&) { gate.wait(); }));
    }
    ~StoreHold() {
        release();
        await(std::move(*job_));
    }
    StoreHold(const StoreHold&) = delete;
    StoreHold& operator=(const StoreHold&) = delete;

    void release() {
        if (!released_)
            gate_.set_value();
        released_ = true;
    }

private:
    std::promise<void> gate_;
    bool released_ = false;
    std::optional<QCoro::Task<void>> job_;
};

// The real window on the search tab over a store with an Xtream playlist of a local provider:
//   live   "Mat Kanal" (category "Nachts", hidden), "Matrix TV" (category "Info")
//   movie  "Matrix", "Matador"
//   series "Mata Hari" without a stream of its own (provider id "x77")
// The live streams are served by the provider; the engine plays without audio or video output.
class SearchBrowseFixture : public ::testing::Test {
protected:
    SearchBrowseFixture() : ui(QSize(1280, 720), false, {{"vo", "null"}, {"ao", "null"}}) {}

    void SetUp() override {
        if (!ui.window)
            return;
        const QString base = provider.base();
        await(ui.services->store()->run([base](SqlConnection& c) {
            c.run("INSERT INTO playlists (id, name, kind, url, username, password) VALUES (7, 'X', 'xtream', "
                  "?1, "
                  "'user', 'pass')",
                  base);
            c.execScript(
                "INSERT INTO categories (id, playlist_id, kind, external_id, name, sort_index) VALUES "
                "(71, 7, 'live', '1', 'Info', 0), (72, 7, 'live', '2', 'Nachts', 1), "
                "(73, 7, 'movie', '3', 'Kino', 0), (74, 7, 'series', '4', 'Serien', 0);"
                "INSERT INTO hidden_categories (kind, name) VALUES ('live', 'Nachts');");
            auto insert =
                c.prepare("INSERT INTO media_items (id, playlist_id, category_id, kind, name, "
                          "name_normalized, stream_url, external_id, sort_index) VALUES (?1, 7, ?2, "
                          "?3, ?4, lower(?4), ?5, ?6, ?7)");
            const struct {
                qint64 id, category;
                const char *kind, *name, *stream, *externalId;
            } rows[] = {
                {90001, 71, "live", "Matrix TV", "/live/user/pass/701.ts", "701"},
                {90002, 72, "live", "Mat Kanal", "/live/user/pass/702.ts", "702"},
                {90003, 73, "movie", "Matrix", "/movie/user/pass/703.mkv", "703"},
                {90004, 73, "movie", "Matador", "/movie/user/pass/704.mkv", "704"},
                {90005, 74, "series", "Mata Hari", "", "x77"},
            };
            qint64 index = 0;
            for (const auto& r : rows) {
                const QString stream = *r.stream ? base + QString::fromLatin1(r.stream) : QString();
                insert.bindAll(r.id, r.category, QString::fromLatin1(r.kind), QString::fromUtf8(r.name),
                               stream, QString::fromLatin1(r.externalId), index++);
                insert.run();
                insert.reset();
            }
        }));
        await(ui.services->store()->fillItemKeys());
        for (const char* path : {"/live/user/pass/701.ts", "/live/user/pass/702.ts"})
            provider.setFile(QString::fromLatin1(path), testMedia().live);
        ui.click(ui.item("nav-search"));
        ASSERT_NE(view(), nullptr);
    }
    void TearDown() override {
        if (ui.services && ui.services->playback()->kind())
            await(ui.services->playback()->stop());
    }

    QQuickItem* view() const { return ui.item("screen-search"); }
    SearchModel* model() const { return qvariant_cast<SearchModel*>(view()->property("searchModel")); }
    SearchMemory* memory() const { return model()->memory(); }

    // Keys into the field, as typed.
    void type(const QString& text) {
        QQuickItem* input = ui.item("searchFieldInput");
        if (!input->hasActiveFocus())
            input->forceActiveFocus();
        for (const QChar ch : text)
            QTest::keyClick(ui.window, ch.toLatin1());
        ui.settle(10);
    }
    void clearField() {
        if (QQuickItem* clear = ui.item("clearButton"))
            ui.click(clear);
    }
    // A finished search for `text`, submitted with Enter.
    void search(const QString& text) {
        clearField();
        type(text);
        ui.key(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return !model()->busy() && memory()->lastQuery() == text; }));
        ui.settle();
    }

    // The hint shown instead of the list, empty when none is shown.
    QString hintText() const {
        QQuickItem* hint = ui.item("searchHint");
        return hint ? hint->property("text").toString() : QString();
    }
    QString chipText(const char* name) const {
        QQuickItem* chip = ui.item(name);
        return chip ? chip->property("text").toString() : QStringLiteral("<none>");
    }
    // The names of the listed (filtered) hits.
    QStringList hitNames() const {
        QStringList names;
        for (const SearchHit& hit : model()->hits()->hits())
            names << hit.item.name;
        return names;
    }
    // The focusable row of hit `index` in the list.
    QQuickItem* row(int index) {
        QQuickItem* list = ui.item("searchHits");
        if (!list)
            return nullptr;
        QQuickItem* delegate = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, delegate),
                                  Q_ARG(int, index));
        return Ui::find(delegate, QStringLiteral("hitRow"));
    }

    Ui ui;
    LocalProvider provider;
};

} // namespace koru42::test
