/*
 * Imports one playlist source into the store. run first reads the stored row; if kind, address,
 * name, guide address and account all still match, its ETag, Last-Modified and hash go on as a
 * check. loadM3u or loadXtream download and parse away from the UI thread, and hand back a catalog
 * marked unchanged when the server answers 304 or the bytes hash the same. An unchanged catalog
 * only has its check noted by noteUnchanged. Otherwise importParsed saves the catalog in one store
 * transaction through saveCatalog while a worker counts the entries, and builds the ImportSummary
 * that describe turns into the user's text.
 */
#include "CatalogImporter.h"

#include "CatalogSave.h"
#include "Curation.h"
#include "DemoCatalog.h"
#include "GuideImporter.h"
#include "GuideQueries.h"
#include "Localization.h"
#include "M3uParser.h"
#include "MemoryAdvice.h"
#include "ProviderHttp.h"
#include "Store.h"
#include "StoreOps.h"
#include "UserLists.h"
#include "XtreamClient.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QDateTime>
#include <QtConcurrent>

namespace koru42 {

// Built in a fixed order: the three counts always come first, then the refused count (only when
// positive), then the per-kind changes (only when a change record is present), then one note for
// each unreadable kind.
QString ImportSummary::describe() const {
    QString text = tr(QStringLiteral("{live} Sender · {movies} Filme · {series} Serien"),
                      {{QStringLiteral("live"), QString::number(live)},
                       {QStringLiteral("movies"), QString::number(movies)},
                       {QStringLiteral("series"), QString::number(series)}});
    if (refused > 0)
        text += QStringLiteral(" · ") + tr(QStringLiteral("{n} Einträge ohne Netzwerkadresse übersprungen"),
                                           {{QStringLiteral("n"), groupThousands(refused)}});
    // A kind with no added, changed or removed entries is left out. When every kind is left out,
    // the whole part reads as unchanged rather than listing nothing.
    if (changes) {
        QStringList changed;
        for (const XtreamKind& kind : kXtreamKinds) {
            const size_t k = size_t(kind.kind);
            if (changes->added[k] == 0 && changes->changed[k] == 0 && changes->removed[k] == 0)
                continue;
            changed << tr(QStringLiteral("{what}: {added} neu, {changed} geändert, {removed} entfernt"),
                          {{QStringLiteral("what"), tr(QString::fromUtf8(kind.label))},
                           {QStringLiteral("added"), groupThousands(changes->added[k])},
                           {QStringLiteral("changed"), groupThousands(changes->changed[k])},
                           {QStringLiteral("removed"), groupThousands(changes->removed[k])}});
        }
        text += QStringLiteral(" · ") +
                (changed.isEmpty() ? tr(QStringLiteral("unverändert")) : changed.join(QStringLiteral(" · ")));
    }
    // The wording follows `reimport`. A re-import kept the stored entries of an unreadable kind,
    // so they are unchanged; a first import holds only what could be read, so they are incomplete.
    for (const XtreamKind& kind : kXtreamKinds) {
        if (!unreadable.contains(kind.kind))
            continue;
        const TrParams what{{QStringLiteral("what"), tr(QString::fromUtf8(kind.label))}};
        text +=
            QStringLiteral(" · ") +
            (reimport
                 ? tr(QStringLiteral("{what}: unverändert – die Antwort des Servers war unlesbar"), what)
                 : tr(QStringLiteral("{what}: unvollständig – die Antwort des Servers war unlesbar"), what));
    }
    return text;
}

// Example: -1234567 gives the digits "1234567" (size 7). A dot goes before index i when (7 - i) %
// 3 == 0, which is i = 1 and i = 4. That yields "1.234.567", and the sign then gives "-1.234.567".
QString groupThousands(qint64 n) {
    // The sign is dropped first, so the dot positions count digits only.
    const QString digits = QString::number(n < 0 ? -n : n);
    QString out;
    // Room for the digits, one dot per three digits, and the sign.
    out.reserve(digits.size() + digits.size() / 3 + 1);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += u'.';
        out += digits[i];
    }
    return n < 0 ? u'-' + out : out;
}

// Entries whose names mark separators are skipped, so the counts match the entries as stored. The
// id is only copied into the summary.
ImportSummary CatalogImporter::summarize(qint64 playlistId, const ParsedCatalog& catalog) {
    ImportSummary summary;
    summary.playlistId = playlistId;
    for (const ParsedItem& item : catalog.items) {
        if (isSeparatorName(item.name.view()))
            continue;
        switch (item.kind) {
        case MediaKind::live:
            ++summary.live;
            break;
        case MediaKind::movie:
            ++summary.movies;
            break;
        case MediaKind::series:
            ++summary.series;
            break;
        }
    }
    return summary;
}

namespace {

// Whether a re-import brings another account (server, user or password) than the stored row holds.
bool accountChanged(const std::optional<Playlist>& stored, const SourceConfig& config) {
    // Without a stored row there is nothing to compare, so this counts as no change of account.
    if (!stored)
        return false;
    const bool xtream = config.kind == SourceKind::xtream;
    // Absent stored credentials compare as empty strings. For an M3U source the config's
    // credentials are ignored, so a username or password on the stored row counts as a changed
    // account.
    return stored->url != config.url.trimmed() ||
           stored->username.value_or(QString()) != (xtream ? config.username : QString()) ||
           stored->password.value_or(QString()) != (xtream ? config.password : QString());
}

void report(const CatalogImporter::Progress& onProgress, const QString& text) {
    // A progress callback is optional; an empty one is skipped.
    if (onProgress)
        onProgress(text);
}

// An M3U list begins with its header (after white space) or has at least one entry line.
bool looksLikeM3u(const QByteArray& text) {
    // Skips spaces, ASCII control white space (tab through carriage return) and UTF-8 byte order
    // marks, so a header after a BOM or blank lines still counts.
    qsizetype i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == ' ' || (c >= 0x09 && c <= 0x0D))
            ++i;
        else if (c == 0xEF && text.mid(i, 3) == "\xEF\xBB\xBF")
            i += 3;
        else
            break;
    }
    // The #EXTINF test searches the whole text, so a list without a header is still accepted.
    return QByteArrayView(text).sliced(i).startsWith("#EXTM3U") || text.contains("#EXTINF");
}

// The kind's label stands for a name left empty.
QString kindLabel(const SourceConfig& config) {
    return tr(config.kind == SourceKind::xtream ? QStringLiteral("Xtream Codes")
                                                : QStringLiteral("M3U-Link"));
}

// The name a source is stored under.
QString storedName(const SourceConfig& config) {
    // run compares the stored name with this value. A name of only spaces therefore matches a row
    // stored under the kind's label.
    return config.name.trimmed().isEmpty() ? kindLabel(config) : config.name.trimmed();
}

// Answers downloaded before, handed on as a download would.
QCoro::Task<XtreamPartBodies> alreadyFetched(XtreamPartBodies bodies) {
    // Lets prefetched bodies stand in for a download task, so loadXtream's parse loop is the same
    // whether it downloaded first or not.
    co_return bodies;
}

} // namespace

QCoro::Task<ImportSummary> CatalogImporter::run(SourceConfig config, Progress onProgress,
                                                std::optional<qint64> playlistId) {
    // Declared first, so it runs last: after the list, the parsed catalog and SQLite's sort memory
    // are freed, whether the import succeeded or not.
    struct ReleaseAtEnd {
        ~ReleaseAtEnd() { releaseFreeMemory(); }
    } releaseAtEnd;
    // The stored list's validators and hash count while it is the same source as stored; an edit (a
    // new name, account or guide address) is written.
    ListCheck check;
    // Only a re-import can fill the check; a new playlist always downloads and parses in full.
    if (playlistId) {
        auto reading =
            database_.run([id = *playlistId](SqlConnection& c) { return ops::playlistById(c, id); });
        const std::optional<Playlist> stored = co_await reading;
        const bool xtream = config.kind == SourceKind::xtream;
        // Every field that saveCatalog writes must match. After any edit the check stays empty, so
        // the list is parsed and the edit is saved. Xtream credentials are compared only for an
        // Xtream source.
        if (stored && stored->kind == sourceKindName(config.kind) && stored->url == config.url.trimmed() &&
            stored->name == storedName(config) &&
            stored->epgUrl.value_or(QString()) == config.epgUrl.trimmed() &&
            (!xtream || (stored->username == config.username && stored->password == config.password)))
            check = {stored->listEtag, stored->listLastModified, stored->listHash};
    }
    ParsedCatalog catalog;
    if (config.kind == SourceKind::m3u) {
        auto loading = loadM3u(config, onProgress, check);
        catalog = co_await loading;
    } else {
        // Xtream answers are compared by hash alone; no conditional headers are sent.
        auto loading = loadXtream(config, onProgress, check.hash);
        catalog = co_await loading;
    }
    // A catalog is only marked unchanged when a stored validator or hash was given, and those come
    // only with `playlistId`. That is why the dereference below holds.
    if (catalog.unchanged) {
        auto noting = noteUnchanged(*playlistId, catalog);
        co_return co_await noting;
    }
    auto storing = importParsed(config, catalog, onProgress, playlistId);
    co_return co_await storing;
}

QCoro::Task<ParsedCatalog> CatalogImporter::loadM3u(SourceConfig config, Progress onProgress,
                                                    ListCheck check) {
    QString link = config.url.trimmed();
    if (!link.contains(QLatin1String("://")))
        link.prepend(QLatin1String("http://"));
    const QUrl address(link, QUrl::StrictMode);
    // Strict parsing rejects malformed links, and a link without a host is refused before any
    // download.
    if (!address.isValid() || address.host().isEmpty())
        throw ImportException(tr(QStringLiteral("Der Link ist ungültig.")));
    report(onProgress, tr(QStringLiteral("Lade Liste …")));
    auto loading = parseM3uInBackground(address, check);
    ParsedCatalog catalog = co_await loading;
    // An unchanged list reports no counts; run only notes the check.
    if (catalog.unchanged)
        co_return catalog;
    report(onProgress, tr(QStringLiteral("{n} Einträge gefunden"),
                          {{QStringLiteral("n"), groupThousands(catalog.items.size())}}));
    if (catalog.refusedAddresses > 0)
        report(onProgress, tr(QStringLiteral("{n} Einträge ohne Netzwerkadresse übersprungen"),
                              {{QStringLiteral("n"), groupThousands(catalog.refusedAddresses)}}));
    co_return catalog;
}

QCoro::Task<ParsedCatalog> CatalogImporter::parseM3uInBackground(QUrl address, ListCheck check) {
    // Conditional headers carry only the stored validators; with none, the request is
    // unconditional.
    auto download = providerRequest(address, options_.timeoutMs, options_.maxListBytes, {},
                                    conditionalHeaders(check.etag, check.lastModified));
    ProviderAnswer answer = co_await download;
    // A 304 counts as unchanged only when a validator was actually sent. Any other 304 goes on to
    // answerFailure.
    if (answer.status == 304 && (check.etag || check.lastModified)) {
        ParsedCatalog same;
        same.unchanged = true;
        // A server may leave validators out of its 304 answer; the stored ones are then kept.
        same.listEtag = answer.etag ? answer.etag : check.etag;
        same.listLastModified = answer.lastModified ? answer.lastModified : check.lastModified;
        co_return same;
    }
    if (std::optional<ImportException> failure = answerFailure(answer))
        throw *failure;
    const QByteArray text = std::move(answer.body);
    // Checking and parsing a list of many megabytes stays off the UI thread; so does its hash, which
    // ends a refresh of the same bytes before the parsing.
    enum class Outcome { parsed, unchanged, notAList, outOfMemory };
    // With no stored hash the comparison never matches, so a first import always parses.
    auto parsing = QtConcurrent::run([text, storedHash = check.hash]() -> std::pair<Outcome, ParsedCatalog> {
        ParsedCatalog catalog;
        // The SHA-1 is taken over the raw bytes before any check, so every outcome past this point
        // carries it.
        catalog.listHash =
            QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex());
        if (storedHash == catalog.listHash) {
            catalog.unchanged = true;
            return {Outcome::unchanged, std::move(catalog)};
        }
        if (!looksLikeM3u(text))
            return {Outcome::notAList, {}};
        try {
            // parseM3u returns a fresh catalog, so the hash is saved first and put back
            // afterwards.
            const QString hash = *catalog.listHash;
            catalog = parseM3u(text);
            catalog.listHash = hash;
            return {Outcome::parsed, std::move(catalog)};
        } catch (const std::bad_alloc&) {
            return {Outcome::outOfMemory, {}};
        }
    });
    // The unchanged outcome falls through with the hash. It picks up this answer's validators
    // below, which noteUnchanged then stores.
    std::pair<Outcome, ParsedCatalog> result = co_await parsing;
    if (result.first == Outcome::notAList)
        throw ImportException(tr(QStringLiteral("Unter dem Link liegt keine M3U-Liste.")));
    if (result.first == Outcome::outOfMemory)
        throw ImportException(tr(QStringLiteral("Download abgebrochen – nicht genug Arbeitsspeicher.")));
    // The validators of this answer are kept, so the next refresh can send them.
    result.second.listEtag = answer.etag;
    result.second.listLastModified = answer.lastModified;
    co_return std::move(result.second);
}

QCoro::Task<ImportSummary> CatalogImporter::noteUnchanged(qint64 playlistId, ParsedCatalog same) {
    auto noting = database_.run([playlistId, same](SqlConnection& c) {
        // Only the sync time is written. COALESCE keeps a stored validator when this answer
        // brought none.
        c.run(
            "UPDATE playlists SET last_sync = ?2, list_etag = COALESCE(?3, list_etag), list_last_modified = "
            "COALESCE(?4, list_last_modified) WHERE id = ?1",
            playlistId, QDateTime::currentDateTime(), same.listEtag, same.listLastModified);
        // The counts come from the store, since the stored entries stay as they are.
        return ops::entryCountsByKind(c, playlistId);
    });
    const std::array<qint64, 3> counts = co_await noting;
    ImportSummary summary;
    summary.playlistId = playlistId;
    summary.live = counts[size_t(MediaKind::live)];
    summary.movies = counts[size_t(MediaKind::movie)];
    summary.series = counts[size_t(MediaKind::series)];
    summary.reimport = true;
    // A change record is present, so describe adds its change part.
    summary.changes = CatalogChanges{};
    co_return summary;
}

QCoro::Task<ParsedCatalog> CatalogImporter::loadXtream(SourceConfig config, Progress onProgress,
                                                       std::optional<QString> storedHash) {
    // The account is checked before any download; a failed check ends the import there.
    report(onProgress, tr(QStringLiteral("Prüfe Zugangsdaten …")));
    auto checking = checkXtream(config, options_.timeoutMs);
    const XtreamAccount account = co_await checking;
    const QString base = xtreamBaseForImport(config.url);
    ParsedCatalog catalog;
    // The server's clock comes from the account check, not from the catalog answers.
    catalog.serverClock = account.serverClock;
    // A refresh downloads every answer first, so that the same bytes as last time end it before any
    // parsing. A first import parses each kind while the next one downloads.
    QList<XtreamPartBodies> fetched;
    // Refresh path: every kind is downloaded one after another, then all digests are hashed
    // together on a worker. A match ends the load before any parsing.
    if (storedHash) {
        for (const XtreamKind& kind : kXtreamKinds) {
            report(onProgress, tr(QStringLiteral("Lade {what} …"),
                                  {{QStringLiteral("what"), tr(QString::fromUtf8(kind.label))}}));
            auto downloading =
                xtreamPartDownload(base, config.username, config.password, kind, options_.timeoutMs);
            fetched.append(co_await downloading);
        }
        auto hashing = QtConcurrent::run([fetched] {
            QList<QByteArray> digests;
            for (const XtreamPartBodies& bodies : fetched)
                digests.append(xtreamPartDigest(bodies));
            return xtreamCatalogHash(digests);
        });
        const QString hash = co_await hashing;
        if (hash == *storedHash) {
            catalog.unchanged = true;
            catalog.listHash = hash;
            co_return catalog;
        }
    } else {
        report(onProgress, tr(QStringLiteral("Lade {what} …"),
                              {{QStringLiteral("what"), tr(QString::fromUtf8(kXtreamKinds[0].label))}}));
    }
    // Either starts a download for kind k or hands back that kind's prefetched bodies.
    // std::exchange empties the slot, so each kind's bodies are moved out only once.
    auto fetch = [&](size_t k) {
        return fetched.isEmpty() ? xtreamPartDownload(base, config.username, config.password, kXtreamKinds[k],
                                                      options_.timeoutMs)
                                 : alreadyFetched(std::exchange(fetched[k], {}));
    };
    QList<QByteArray> digests;
    // Pipeline: await the download of kind k, start parsing it, start the download of k + 1, then
    // await the parse. On a first import, kind k parses while kind k + 1 downloads.
    std::optional<QCoro::Task<XtreamPartBodies>> download = fetch(0);
    for (size_t k = 0; k < std::size(kXtreamKinds); ++k) {
        const XtreamKind& kind = kXtreamKinds[k];
        const QString label = tr(QString::fromUtf8(kind.label));
        XtreamPartBodies bodies = co_await *download;
        auto parsing = xtreamPartParse(std::move(bodies), base, config.username, config.password, kind);
        // The finished download task is released before the slot takes the next one.
        download.reset();
        if (k + 1 < std::size(kXtreamKinds))
            download = fetch(k + 1);
        XtreamPart part = co_await parsing;
        // Digests are appended in kind order, and that order feeds the catalog hash below.
        digests.append(part.digest);
        // What an unreadable kind brought (entries without their categories, say) is kept for a first
        // import; a re-import keeps the stored kind instead (saveCatalog).
        if (!part.readable)
            catalog.unreadableKinds.append(kind.kind);
        report(onProgress, part.readable ? tr(QStringLiteral("{what}: {n} gefunden"),
                                              {{QStringLiteral("what"), label},
                                               {QStringLiteral("n"), groupThousands(part.items.size())}})
                                         : tr(QStringLiteral("{what}: die Antwort des Servers ist unlesbar"),
                                              {{QStringLiteral("what"), label}}));
        // Categories and items of every kind are gathered into the one catalog, in kind order.
        catalog.categories += part.categories;
        catalog.items.append(std::move(part.items));
        if (k + 1 < std::size(kXtreamKinds) && !storedHash) {
            const QString next = tr(QString::fromUtf8(kXtreamKinds[k + 1].label));
            report(onProgress, tr(QStringLiteral("Lade {what} …"), {{QStringLiteral("what"), next}}));
        }
    }
    // Not one readable answer: this is no catalog, and no store work is done.
    if (catalog.items.isEmpty() && catalog.unreadableKinds.size() == qsizetype(std::size(kXtreamKinds)))
        throw ImportException(
            tr(QStringLiteral("Keine gültige Antwort – ist das wirklich ein Xtream-Server?")));
    // The combined hash is stored with the catalog, so a later refresh can compare against it.
    catalog.listHash = xtreamCatalogHash(digests);
    co_return catalog;
}

QCoro::Task<ImportSummary> CatalogImporter::importParsed(SourceConfig config, ParsedCatalog catalog,
                                                         Progress onProgress,
                                                         std::optional<qint64> playlistId) {
    // A re-import that keeps an unreadable kind still has that kind's entries.
    const bool keepsSome = playlistId && !catalog.unreadableKinds.isEmpty();
    // An empty catalog fails, except on a re-import with an unreadable kind, whose stored entries
    // are kept.
    if (catalog.items.isEmpty() && !keepsSome)
        throw ImportException(
            tr(QStringLiteral("Die Playlist ist leer – keine Sender, Filme oder Serien gefunden.")));
    if (onProgress)
        onProgress(tr(QStringLiteral("Speichere {n} Einträge …"),
                      {{QStringLiteral("n"), groupThousands(catalog.items.size())}}));
    // Counted on a worker while the store saves: a pass over every entry's name is no work for the UI
    // thread.
    auto counting = QtConcurrent::run([catalog] { return summarize(0, catalog); });
    auto saving = saveCatalog(config, catalog, playlistId);
    // The save and the count run at the same time. The save is awaited first, and its failure
    // propagates.
    const SavedCatalog saved = co_await saving;
    const qint64 id = saved.playlistId;
    ImportSummary summary = co_await counting;
    summary.playlistId = id;
    summary.changes = saved.changes;
    summary.refused = catalog.refusedAddresses;
    summary.unreadable = catalog.unreadableKinds;
    summary.reimport = playlistId.has_value();
    // On a re-import the parsed counts of an unreadable kind are replaced by the store's counts.
    // For example, unreadable movies parse to 0, but if the store still holds 500, the summary
    // says 500.
    if (summary.reimport && !summary.unreadable.isEmpty()) {
        // The kept kinds count what the store still holds of them.
        auto reading = database_.run([id](SqlConnection& c) { return ops::entryCountsByKind(c, id); });
        const std::array<qint64, 3> stored = co_await reading;
        for (const MediaKind kind : summary.unreadable) {
            qint64* count = kind == MediaKind::live    ? &summary.live
                            : kind == MediaKind::movie ? &summary.movies
                                                       : &summary.series;
            *count = stored[size_t(kind)];
        }
    }
    co_return summary;
}

QCoro::Task<SavedCatalog> CatalogImporter::saveCatalog(SourceConfig config, ParsedCatalog catalog,
                                                       std::optional<qint64> playlistId) {
    const QString label = kindLabel(config);
    struct Saved {
        qint64 id = 0;
        bool accountReplaced = false;
        std::optional<CatalogChanges> changes;
    };
    auto saving =
        database_.transaction([config, catalog, playlistId, label, options = options_](SqlConnection& c) {
            // Runs the test hook inside the transaction after each step; a throw from it rolls
            // everything back.
            const auto done = [&](ImportStep step) {
                if (options.afterStep)
                    options.afterStep(step, c);
            };
            // Rows replaced with the same account may stay in freed pages (the fast mode): they hold
            // nothing the new rows do not. Rows of an account the user replaced are wiped as they go.
            const bool accountReplaced =
                playlistId && accountChanged(ops::playlistById(c, *playlistId), config);
            std::optional<ops::WipeFreed> wipe;
            // Held until the transaction's lambda returns, so it covers every write of this
            // import.
            if (accountReplaced)
                wipe.emplace(c);
            // The same account's list again: only what differs is written.
            const bool diffing = playlistId && !accountReplaced && !options.replaceAll;
            std::optional<CatalogChanges> changes;
            // The last row ids are captured before the save, so hideNewFromProvider can tell which
            // rows this import added.
            const ops::RowsAfter before = diffing ? ops::lastRows(c) : ops::RowsAfter{};
            // A change record is requested, and so filled, only when diffing.
            const qint64 id =
                ops::saveCatalog(c, config, catalog, playlistId, label, diffing ? &changes : nullptr);
            done(ImportStep::catalogSaved);
            ops::removeDemoCatalog(c);
            done(ImportStep::demoRemoved);
            ops::fillItemKeys(c);
            done(ImportStep::keysFilled);
            // A new playlist shows everything; a re-import hides what the provider added since.
            if (changes)
                ops::hideNewFromProvider(c, before);
            else if (playlistId)
                ops::hideNewFromProvider(c);
            else
                ops::markAllSeen(c);
            done(ImportStep::entriesMarked);
            // The guide's addresses follow the list; the stored guide serves the new entries at once.
            ops::setGuideSources(c, id, guideSourcesOf(config, catalog));
            ops::matchGuide(c, id);
            if (options.remoteId) {
                ops::setPlaylistRemoteId(c, id, *options.remoteId);
                done(ImportStep::remoteIdRecorded);
            }
            return Saved{id, accountReplaced, changes};
        });
    const Saved saved = co_await saving;
    // Freeing pages happens after the commit, in its own store run outside the transaction.
    if (saved.accountReplaced) {
        // Earlier imports of the old account left copies of it in free pages.
        auto dropping = database_.run([](SqlConnection& c) { ops::dropFreePages(c); });
        co_await dropping;
    }
    co_return SavedCatalog{saved.id, saved.changes};
}

} // namespace koru42
