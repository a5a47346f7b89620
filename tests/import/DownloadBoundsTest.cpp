/*
 * Checks that downloads from a provider stop at their byte limits with a size message, however the
 * server oversends, and that memory stays near the limit while they do. A local provider serves an
 * endless chunked body, a length announced far above the limit, or a gzip bomb, each taken from
 * the floods table. peakRss and resetPeakRss read and reset the Linux peak resident size around
 * each attempt. Further tests check that a large announced body arrives byte for byte, that a
 * redirect to a file address is refused, and that a reimport hitting a flood leaves the stored
 * catalog as it was.
 */
#include "LocalProvider.h"
#include "StoreFixture.h"

#include "CatalogImporter.h"
#include "ProviderHttp.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <functional>
#include <vector>

using namespace koru42;
using namespace koru42::test;

namespace {

constexpr qint64 MiB = 1024 * 1024;

// The limit is shown in whole megabytes by integer division, so 16 MiB gives 16.
QString tooLargeMessage(qint64 limit) {
    return QStringLiteral("Download abgebrochen – die Antwort des Servers ist größer als %1 MB.")
        .arg(limit / MiB);
}

// Awaits the task and returns the message of an ImportException it throws, or nullopt when it
// completes; other exceptions pass through.
template <typename T> std::optional<QString> failureOf(QCoro::Task<T>&& task) {
    try {
        await(std::move(task));
    } catch (const ImportException& e) {
        return e.message();
    }
    return std::nullopt;
}

// The process's peak resident memory since the last reset, in bytes.
qint64 peakRss() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // VmHWM is given in kB, hence the factor 1024; -1 means the file or the line could not be
    // read.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

// Starts a new peak measurement at the current resident size.
void resetPeakRss() {
    // Writing 5 to clear_refs is the Linux request to reset the peak resident size; if the file
    // cannot be opened, nothing is reset.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// `pattern` repeated until `inflatedBytes`, gzip-compressed: a few hundred bytes become a MB each.
QByteArray gzipBomb(const QByteArray& pattern, qint64 inflatedBytes) {
    // One MiB of the pattern, with its last copy cut at the boundary.
    QByteArray block;
    while (block.size() < MiB)
        block += pattern;
    block.truncate(MiB);
    z_stream z{};
    // Window bits 15 + 16 ask zlib for a gzip wrapper instead of a zlib one; level 9 and memory
    // level 9 give the smallest output.
    deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    QByteArray out;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    // The same block is fed once per MiB, rounding up: 1024 MiB gives 1024 feeds, and the last
    // uses Z_FINISH to close the stream.
    for (qint64 fed = 0; fed < inflatedBytes; fed += MiB) {
        const bool last = fed + MiB >= inflatedBytes;
        z.next_in = reinterpret_cast<Bytef*>(block.data());
        z.avail_in = uInt(block.size());
        // Output is drained through the 64 KiB buffer until deflate leaves room in it, which means
        // it has taken all the input for this step.
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer.data());
            z.avail_out = uInt(buffer.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(buffer.constData(), buffer.size() - qsizetype(z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
}

const QByteArray kListPattern = "#EXTINF:-1 group-title=\"Endlos\",Kanal\nhttp://127.0.0.1/live/1.ts\n";
const QByteArray kJsonPattern = R"J({"num":1,"name":"Kanal","stream_id":1,"category_id":"1"},)J";

// How one provider sends more than it should.
struct Flood {
    const char* name;
    std::function<void(LocalProvider&, const QString& path, const QByteArray& pattern)> arrange;
};

const std::vector<Flood>& floods() {
    static const std::vector<Flood> cases{
        {"endless chunked body",
         [](LocalProvider& p, const QString& path, const QByteArray& pattern) {
             // A size of -1 and false give the endless chunked body the case is named for.
             p.setGeneratedFile(path, {pattern, -1, false});
         }},
        {"announced length above the limit",
         [](LocalProvider& p, const QString& path, const QByteArray& pattern) {
             // Announces 10 GiB, far above either limit, so the size can be refused from the
             // announcement alone.
             p.setGeneratedFile(path, {pattern, 10 * 1024 * MiB, true});
         }},
        {"gzip bomb",
         [](LocalProvider& p, const QString& path, const QByteArray& pattern) {
             // Static, so each 1 GiB bomb is compressed once per process and reused by every test.
             static const QByteArray json = gzipBomb(kJsonPattern, 1024 * MiB);
             static const QByteArray list = gzipBomb(kListPattern, 1024 * MiB);
             // The pattern picks which bomb is served: the API path gets JSON and a list path gets
             // playlist lines.
             p.setGzipFile(path, pattern == kJsonPattern ? json : list);
         }},
    };
    return cases;
}

} // namespace

// At the real limits: each flood ends with the message, in seconds, holding no more than the limit.
TEST(DownloadBounds, FloodsStopAtTheLimitWithTheirMessage) {
    LocalProvider provider;
    for (const Flood& flood : floods()) {
        SCOPED_TRACE(flood.name);
        // The same path on the one provider is arranged anew for each flood.
        flood.arrange(provider, QStringLiteral("/player_api.php"), kJsonPattern);
        resetPeakRss();
        const qint64 before = peakRss();
        QElapsedTimer clock;
        clock.start();
        const auto message =
            failureOf(providerGet(QUrl(provider.base() + QStringLiteral("/player_api.php"))));
        EXPECT_EQ(message, tooLargeMessage(kMaxApiAnswerBytes));
        EXPECT_LT(clock.elapsed(), 60000);
        // Growth must stay within the API limit plus 64 MiB of slack; the print reports the value
        // even when the test passes.
        const qint64 grown = peakRss() - before;
        EXPECT_LT(grown, kMaxApiAnswerBytes + 64 * MiB) << grown / MiB << " MiB";
        std::printf("[ %s ] peak memory grew by %lld MiB\n", flood.name, grown / MiB);
    }
}

// A large answer with its length announced is written into one block made ready by another thread
// while the download fills it: every byte must arrive in place.
TEST(DownloadBounds, LargeAnnouncedAnswerArrivesWhole) {
    LocalProvider provider;
    // The 123 extra bytes keep the size from being a round number of MiB.
    constexpr qint64 size = 48 * MiB + 123;
    provider.setGeneratedFile(QStringLiteral("/big.m3u"), {kListPattern, size, true});
    const QByteArray body = await(providerGet(QUrl(provider.base() + QStringLiteral("/big.m3u"))));
    ASSERT_EQ(body.size(), size);
    // Rebuilds the expected body by repeating the pattern and cutting it at size.
    QByteArray expected;
    expected.reserve(size);
    while (expected.size() < size)
        expected += kListPattern;
    expected.truncate(size);
    // Comparing inside EXPECT_TRUE keeps a failure from printing both 48 MiB bodies.
    EXPECT_TRUE(body == expected);
}

TEST(DownloadBounds, RedirectToAFileIsNamedAsSuch) {
    LocalProvider provider;
    provider.setRedirect(QStringLiteral("/list.m3u"), QStringLiteral("file:///etc/passwd"));
    EXPECT_EQ(failureOf(providerGet(QUrl(provider.base() + QStringLiteral("/list.m3u")))),
              QStringLiteral("Der Server leitet auf eine Adresse um, die nicht geladen wird – nur http und "
                             "https sind erlaubt."));
}

namespace {

// A store with one imported M3U playlist whose link is then pointed at a flood.
class FloodedReimport : public ::testing::Test {
protected:
    // Imports a two-entry list as a new playlist; playlistId is the playlist the tests reimport
    // into.
    void SetUp() override {
        provider.setFile(QStringLiteral("/list.m3u"),
                         "#EXTM3U\n#EXTINF:-1 group-title=\"News\",Eins\nhttp://x/1.ts\n"
                         "#EXTINF:-1,Zwei\nhttp://x/2.ts\n");
        config.kind = SourceKind::m3u;
        config.url = provider.base() + QStringLiteral("/list.m3u");
        CatalogImporter importer(store.db());
        playlistId = await(importer.run(config, {}, std::nullopt)).playlistId;
    }

    // Each row joins the playlist's url with an entry name, so a changed link or a changed entry
    // both show in the comparison.
    QStringList catalog() {
        return store.column("SELECT p.url || ' ' || m.name FROM media_items m JOIN playlists p "
                            "ON p.id = m.playlist_id ORDER BY m.id");
    }

    StoreFixture store;
    LocalProvider provider;
    SourceConfig config;
    qint64 playlistId = 0;
};

} // namespace

TEST_F(FloodedReimport, EachFloodFailsWithTheMessageAndKeepsTheCatalog) {
    // A lower list limit keeps the test quick; the limit's value is what the message names.
    const QStringList before = catalog();
    ASSERT_EQ(before.size(), 2);
    CatalogImporter importer(store.db(), {.maxListBytes = 16 * MiB});
    for (const Flood& flood : floods()) {
        SCOPED_TRACE(flood.name);
        flood.arrange(provider, QStringLiteral("/flood.m3u"), kListPattern);
        // Each flood is tried as a reimport of the same playlist under the flood url; the failure
        // must leave the stored link and entries untouched.
        SourceConfig flooded = config;
        flooded.url = provider.base() + QStringLiteral("/flood.m3u");
        EXPECT_EQ(failureOf(importer.run(flooded, {}, playlistId)), tooLargeMessage(16 * MiB));
        EXPECT_EQ(catalog(), before);
    }
    // The importer still works afterwards.
    EXPECT_EQ(await(importer.run(config, {}, playlistId)).live, 2);
}

// A 1 GiB list at the real limit: the download stops at 512 MiB and memory stays near that.
TEST_F(FloodedReimport, OneGigabyteListStopsAtTheLimitWithBoundedMemory) {
    // A 1 GiB chunked list with no announced length, so the limit has to be enforced while
    // reading.
    provider.setGeneratedFile(QStringLiteral("/huge.m3u"), {kListPattern, 1024 * MiB, false});
    SourceConfig huge = config;
    huge.url = provider.base() + QStringLiteral("/huge.m3u");
    resetPeakRss();
    const qint64 before = peakRss();
    CatalogImporter importer(store.db());
    // With the default limits the message names kMaxListBytes, peak growth is bounded by that
    // limit plus 64 MiB, and the two original entries remain.
    EXPECT_EQ(failureOf(importer.run(huge, {}, playlistId)), tooLargeMessage(kMaxListBytes));
    const qint64 peak = peakRss();
    std::printf("[ 1 GiB list ] peak RSS %lld MiB (was %lld MiB before)\n", peak / MiB, before / MiB);
    EXPECT_LT(peak - before, kMaxListBytes + 64 * MiB);
    EXPECT_EQ(catalog().size(), 2);
}
