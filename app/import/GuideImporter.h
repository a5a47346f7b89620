#pragma once

#include "GuideRecords.h"
#include "ParsedCatalog.h"
#include "ParsedGuide.h"
#include "Records.h"
#include "SourceConfig.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace koru42 {

class Store;

// How long one guide download may take as a whole: the largest guides are over 100 MB compressed.
inline constexpr int kGuideTimeoutMs = 20 * 60 * 1000;

struct GuideImportOptions {
    int timeoutMs = kGuideTimeoutMs;
    // The most plain bytes a guide may have; the compressed download is held to the same.
    qint64 maxBytes = 0; // 0: the reader's limit (kMaxGuideBytes)
    // Programmes kept: from this many days before now, or as far back as the playlist's archives
    // reach when that is further (the catch-up window), to this many days after.
    int daysBack = 1;
    int daysAhead = 14;
    // Seconds since 1970, UTC; tests set the time.
    std::function<qint64()> clock{};
    // Programme text handed from the reader to the store at a time (about 2 000 programmes).
    qint64 batchBytes = qint64(2) << 20;
};

// The guide addresses of a playlist in the order they are read: the editor's address, the list's own
// (its header), then the panel's xmltv.php. The panel's is stored without the account, which is added
// when it is fetched.
QList<GuideSourceSpec> guideSourcesOf(const SourceConfig& config, const ParsedCatalog& catalog);

// What reading one playlist's guides brought.
struct GuideRefreshSummary {
    int loaded = 0;       // sources read and stored
    int unchanged = 0;    // sources that had not changed (304, or the same bytes)
    QStringList failures; // one sentence per failed source; its previous guide stays
};

// Reads a playlist's programme guides into the store, one source after the other. Each download is
// decompressed and parsed as it arrives on a thread of its own; only the channels the playlist's live
// entries can match and the programmes of the window are kept. A source that fails or breaks off
// keeps its previous guide and stores the reason. One importer runs one refresh at a time.
class GuideImporter {
public:
    explicit GuideImporter(Store& database, GuideImportOptions options = {});
    // Stops a read in progress and waits for its thread.
    ~GuideImporter();
    GuideImporter(const GuideImporter&) = delete;
    GuideImporter& operator=(const GuideImporter&) = delete;

    QCoro::Task<GuideRefreshSummary> refreshPlaylist(qint64 playlistId);

private:
    enum class Outcome { loaded, unchanged };
    QCoro::Task<Outcome> load(GuideSource source, Playlist playlist);
    QCoro::Task<qint64> startLoad(qint64 sourceId);
    QCoro::Task<void> writeProgrammes(qint64 sourceId, qint64 generation,
                                      std::shared_ptr<QHash<QByteArray, qint64>> refs,
                                      QList<GuideProgramme> programmes);
    qint64 now() const;

    Store& database_;
    GuideImportOptions options_;
    std::shared_ptr<std::atomic_bool> cancelled_ = std::make_shared<std::atomic_bool>(false);
    QPointer<QThread> reading_;
};

} // namespace koru42
