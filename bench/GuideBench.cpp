/*
 * Generates and reads XMLTV programme guides for benchmarking. runGenerateGuide writes a guide,
 * its gzip copy and a matching channel list through writeGuide. runGuide streams a file or an
 * http(s) source through readSource into XmltvReader, with an optional channel set and time
 * window. Alternatively it feeds a bare expat or libxml2 push parser behind the same
 * GuideDecompressor for comparison. Each run prints one JSON line with wall time, processor time
 * and peak memory, unless --print dumps what the reader kept.
 */
#include "BenchSupport.h"
#include "Subcommands.h"
#include "SyncWait.h"
#include "generator/GuideGenerator.h"

#include "GuideDecompressor.h"
#include "M3uParser.h"
#include "ProviderHttp.h"
#include "SourceConfig.h"
#include "XmltvReader.h"

#include <QCommandLineParser>
#include <QFile>
#include <QJsonArray>
#include <QSet>

#include <expat.h>
#include <libxml/parser.h>

#include <cstdio>
#include <cstring>
#include <functional>

// Figures on this 2-core machine for the generated guide of 2 500 channels × 14 days (1.12 GB plain,
// 153 MB gzip, 917 000 programmes), wall time and peak memory of the whole process:
//   --parser expat      plain 8.3 s (7.7 s processor), 70 MB; gzip 11.5 s
//   --parser libxml2    plain 9.1 s (8.6 s processor), 76 MB
//   reader, everything  plain 6.2 s, gzip 5.9 s, 1.1 GB (the kept texts)
//   reader, --m3u of 100 channels  plain 2.3 s, gzip 2.8 s, 120 MB

using namespace koru42;
using namespace koru42::bench;

namespace {

// Feeds a file or a download to `feed` chunk by chunk.
void readSource(const QString& source, qsizetype chunkBytes,
                const std::function<void(QByteArrayView)>& feed) {
    if (source.startsWith(QLatin1String("http://")) || source.startsWith(QLatin1String("https://"))) {
        sync::await(providerStream(QUrl(source), feed, kProviderTimeoutMs, kMaxGuideBytes));
        return;
    }
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        throw ImportException(QStringLiteral("cannot open ") + source);
    // One buffer serves every read, so each view passed to feed is valid only during that call.
    QByteArray buffer(chunkBytes, Qt::Uninitialized);
    while (true) {
        const qint64 got = file.read(buffer.data(), chunkBytes);
        // A return of 0 at end of file, or any negative return, ends the loop.
        if (got <= 0)
            break;
        feed(QByteArrayView(buffer.constData(), got));
    }
}

// State the handlers share through the parser's user data: element counts, total bytes of
// character data, and text, which holds the characters since the last start tag.
struct SaxCounts {
    qint64 programmes = 0;
    qint64 channels = 0;
    qint64 textBytes = 0;
    std::string text;
};

// The 0 or 1 result of the exact name comparison is added, so only programme and channel tags
// count. text is cleared at every start tag.
void XMLCALL expatStart(void* data, const XML_Char* name, const XML_Char**) {
    auto* counts = static_cast<SaxCounts*>(data);
    counts->programmes += std::strcmp(name, "programme") == 0;
    counts->channels += std::strcmp(name, "channel") == 0;
    counts->text.clear();
}
void XMLCALL expatEnd(void* data, const XML_Char*) {
    auto* counts = static_cast<SaxCounts*>(data);
    // text is cleared only at start tags, so an end tag adds whatever came after the last start
    // tag. For example, <a>x<b>yz</b>w</a> adds 2 at </b> and 3 ("yzw") at </a>.
    counts->textBytes += qint64(counts->text.size());
}
// The data is not nul-terminated, so exactly length bytes are appended.
void XMLCALL expatText(void* data, const XML_Char* text, int length) {
    static_cast<SaxCounts*>(data)->text.append(text, size_t(length));
}
// The libxml2 SAX callbacks forward to the expat handlers. xmlChar is unsigned char, so the casts
// pass the same bytes through.
void libxmlStart(void* data, const xmlChar* name, const xmlChar** attributes) {
    expatStart(data, reinterpret_cast<const char*>(name), reinterpret_cast<const char**>(attributes));
}
void libxmlEnd(void* data, const xmlChar* name) {
    expatEnd(data, reinterpret_cast<const char*>(name));
}
void libxmlText(void* data, const xmlChar* text, int length) {
    expatText(data, reinterpret_cast<const char*>(text), length);
}

// One library's push parser over the decompressed stream, the handlers counting elements and copying
// texts: the floor any reader built on that library would have.
SaxCounts parseWithLibrary(const QString& library, const QString& source, qsizetype chunkBytes) {
    SaxCounts counts;
    // Any name other than expat takes the libxml2 path below; runGuide passes only expat or
    // libxml2 here.
    if (library == QLatin1String("expat")) {
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetUserData(parser, &counts);
        XML_SetElementHandler(parser, expatStart, expatEnd);
        XML_SetCharacterDataHandler(parser, expatText);
        // GuideDecompressor sits between reading and parsing, so the parser sees the plain XML
        // whatever the source's compression. A parse error is thrown from its output callback.
        GuideDecompressor plain(kMaxGuideBytes, [&](QByteArrayView bytes) {
            if (XML_Parse(parser, bytes.data(), int(bytes.size()), XML_FALSE) != XML_STATUS_OK)
                throw ImportException(QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(parser))));
        });
        readSource(source, chunkBytes, [&](QByteArrayView chunk) { plain.feed(chunk); });
        plain.finish();
        // Marks the end of the document for expat before the parser is freed.
        XML_Parse(parser, nullptr, 0, XML_TRUE);
        XML_ParserFree(parser);
        return counts;
    }
    // Zero-initialised, so only these three SAX1 callbacks are set and every other event is
    // ignored.
    xmlSAXHandler handler{};
    handler.startElement = libxmlStart;
    handler.endElement = libxmlEnd;
    handler.characters = libxmlText;
    xmlParserCtxtPtr context = xmlCreatePushParserCtxt(&handler, &counts, nullptr, 0, nullptr);
    // NONET stops libxml2 from fetching anything over the network, and HUGE lifts its limits on
    // very large documents and text nodes.
    xmlCtxtUseOptions(context, XML_PARSE_NONET | XML_PARSE_HUGE);
    GuideDecompressor plain(kMaxGuideBytes, [&](QByteArrayView bytes) {
        if (xmlParseChunk(context, bytes.data(), int(bytes.size()), 0) != 0)
            throw ImportException(QStringLiteral("libxml2 could not parse the guide"));
    });
    readSource(source, chunkBytes, [&](QByteArrayView chunk) { plain.feed(chunk); });
    plain.finish();
    // terminate = 1 ends the document for libxml2.
    xmlParseChunk(context, nullptr, 0, 1);
    xmlFreeParserCtxt(context);
    return counts;
}

// Prints programmes first, then channels, one JSON line each. A programme without a stop time gets
// a JSON null.
void printGuide(const ParsedGuide& guide) {
    for (const GuideProgramme& p : guide.programmes) {
        printJsonLine({{QStringLiteral("channel"), p.channel.toString()},
                       {QStringLiteral("start"), p.start},
                       {QStringLiteral("stop"), p.stop ? QJsonValue(*p.stop) : QJsonValue()},
                       {QStringLiteral("title"), p.title.toString()}});
    }
    for (const GuideChannel& c : guide.channels) {
        QJsonArray names;
        for (const Utf8Text& name : c.names)
            names.append(name.toString());
        printJsonLine({{QStringLiteral("channel"), c.id.toString()}, {QStringLiteral("names"), names}});
    }
}

} // namespace

int runGenerateGuide(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes a programme guide (XMLTV) shaped like large real ones into a directory: guide.xml, "
        "guide.xml.gz and channels.m3u with the guide's channels."));
    parser.addHelpOption();
    const GuideGeneratorOptions defaults;
    // Defaults come from GuideGeneratorOptions, so --help shows the generator's own values.
    parser.addOption({QStringLiteral("channels"), QStringLiteral("Number of channels."), QStringLiteral("N"),
                      QString::number(defaults.channels)});
    parser.addOption({QStringLiteral("days"), QStringLiteral("Days of programmes per channel."),
                      QStringLiteral("N"), QString::number(defaults.days)});
    parser.addOption({QStringLiteral("seed"), QStringLiteral("PRNG seed."), QStringLiteral("N"),
                      QString::number(defaults.seed)});
    parser.addOption({QStringLiteral("gzip-level"), QStringLiteral("zlib level of guide.xml.gz (1-9)."),
                      QStringLiteral("N"), QString::number(defaults.gzipLevel)});
    parser.addOption(
        {QStringLiteral("out"), QStringLiteral("Directory; created when missing."), QStringLiteral("dir")});
    if (const auto exit = parseArguments(parser, args))
        return *exit;
    GuideGeneratorOptions options;
    options.channels = positiveOption(parser, QStringLiteral("channels"));
    options.days = positiveOption(parser, QStringLiteral("days"));
    options.gzipLevel = positiveOption(parser, QStringLiteral("gzip-level"));
    // The seed is not checked; toUInt gives 0 for text that is not a number.
    options.seed = parser.value(QStringLiteral("seed")).toUInt();
    // positiveOption's result is checked here for all three values, and the gzip level must also
    // be at most 9.
    if (options.channels < 1 || options.days < 1 || options.gzipLevel < 1 || options.gzipLevel > 9)
        return usageError(parser,
                          QStringLiteral("--channels and --days take positive numbers, --gzip-level 1-9"));
    const QString out = parser.value(QStringLiteral("out"));
    if (out.isEmpty())
        return usageError(parser, QStringLiteral("--out is required"));
    QElapsedTimer timer;
    timer.start();
    // writeGuide returns nothing when it cannot write the files.
    const std::optional<GuideFiles> files = writeGuide(out, options);
    if (!files) {
        std::fprintf(stderr, "koru42-bench: cannot write the guide into %s\n", qPrintable(out));
        return 1;
    }
    printJsonLine({{QStringLiteral("bench"), QStringLiteral("generate-guide")},
                   {QStringLiteral("channels"), files->channels},
                   {QStringLiteral("programmes"), files->programmes},
                   {QStringLiteral("plain_bytes"), files->plainBytes},
                   {QStringLiteral("gzip_bytes"), files->gzipBytes},
                   {QStringLiteral("ms"), roundedMs(elapsedMs(timer))},
                   {QStringLiteral("peak_rss_kb"), peakRssKb()}});
    return 0;
}

int runGuide(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Reads a programme guide (XMLTV; plain, gzip or xz; a file or an http(s) address) through the "
        "guide reader and reports time and memory, or prints what it would keep."));
    parser.addHelpOption();
    parser.addOption(
        {QStringLiteral("xmltv"), QStringLiteral("Guide file or address."), QStringLiteral("source")});
    parser.addOption({QStringLiteral("print"),
                      QStringLiteral("Print one JSON line per programme kept, then one per channel.")});
    parser.addOption({QStringLiteral("m3u"),
                      QStringLiteral("Keep only the channels this M3U list names by tvg-id."),
                      QStringLiteral("file")});
    parser.addOption({QStringLiteral("from"), QStringLiteral("Keep programmes ending after this UTC second."),
                      QStringLiteral("seconds")});
    parser.addOption({QStringLiteral("to"),
                      QStringLiteral("Keep programmes starting before this UTC second."),
                      QStringLiteral("seconds")});
    parser.addOption({QStringLiteral("parser"),
                      QStringLiteral("reader (default), or expat / libxml2 alone over the same stream, for "
                                     "comparison."),
                      QStringLiteral("name"), QStringLiteral("reader")});
    parser.addOption({QStringLiteral("chunk"), QStringLiteral("Bytes per piece read from a file."),
                      QStringLiteral("bytes"), QStringLiteral("1048576")});
    if (const auto exit = parseArguments(parser, args))
        return *exit;
    const QString source = parser.value(QStringLiteral("xmltv"));
    if (source.isEmpty())
        return usageError(parser, QStringLiteral("--xmltv is required"));
    // --chunk sets the buffer size for file sources only; downloads arrive in providerStream's own
    // pieces.
    const int chunk = positiveOption(parser, QStringLiteral("chunk"));
    if (chunk < 1)
        return usageError(parser, QStringLiteral("--chunk takes a positive number"));
    const QString library = parser.value(QStringLiteral("parser"));
    if (library != QLatin1String("reader") && library != QLatin1String("expat") &&
        library != QLatin1String("libxml2"))
        return usageError(parser, QStringLiteral("--parser takes reader, expat or libxml2"));

    QElapsedTimer timer;
    timer.start();
    // Processor time is taken as a difference from here, like the wall clock started just above.
    const double cpuBefore = cpuMs();
    try {
        // The expat and libxml2 runs only count and copy, and ignore --m3u, --from, --to and
        // --print.
        if (library != QLatin1String("reader")) {
            const SaxCounts counts = parseWithLibrary(library, source, chunk);
            printJsonLine({{QStringLiteral("bench"), QStringLiteral("guide")},
                           {QStringLiteral("parser"), library},
                           {QStringLiteral("programmes"), counts.programmes},
                           {QStringLiteral("channels"), counts.channels},
                           {QStringLiteral("text_bytes"), counts.textBytes},
                           {QStringLiteral("ms"), roundedMs(elapsedMs(timer))},
                           {QStringLiteral("cpu_ms"), roundedMs(cpuMs() - cpuBefore)},
                           {QStringLiteral("peak_rss_kb"), peakRssKb()},
                           {QStringLiteral("load"), loadAverage()}});
            return 0;
        }
        GuideSelection selection;
        // ids holds the tvg-id bytes of every list item that has one; items without a tvg-id add
        // nothing.
        if (parser.isSet(QStringLiteral("m3u"))) {
            QFile list(parser.value(QStringLiteral("m3u")));
            if (!list.open(QIODevice::ReadOnly))
                return usageError(parser, QStringLiteral("cannot read the M3U list"));
            QSet<QByteArray> ids;
            for (const ParsedItem& item : parseM3u(list.readAll()).items)
                if (item.epgId)
                    ids.insert(item.epgId->bytes());
            // The set is copied into the lambda, so the selection owns it after the file closes.
            // Each lookup copies the id view into a QByteArray.
            selection.keepChannel = [ids](QByteArrayView id) { return ids.contains(id.toByteArray()); };
        }
        // --from and --to are whole UTC seconds read with toLongLong and left unset when not
        // given.
        if (parser.isSet(QStringLiteral("from")))
            selection.from = parser.value(QStringLiteral("from")).toLongLong();
        if (parser.isSet(QStringLiteral("to")))
            selection.to = parser.value(QStringLiteral("to")).toLongLong();
        XmltvReader reader(std::move(selection));
        readSource(source, chunk, [&reader](QByteArrayView piece) { reader.feed(piece); });
        const ParsedGuide guide = reader.finish();
        // The reader's count of bytes after decompression, so gzip and plain sources of the same
        // guide report the same value.
        const qint64 plainBytes = reader.plainBytes();
        const double ms = elapsedMs(timer);
        // --print replaces the summary line, and no timing line is printed.
        if (parser.isSet(QStringLiteral("print"))) {
            printGuide(guide);
            return 0;
        }
        // mb_per_s is decompressed megabytes per second of wall time, passed through roundedMs
        // only for its rounding. For example, 1.12e9 bytes in 6.2 s gives about 181.
        printJsonLine({{QStringLiteral("bench"), QStringLiteral("guide")},
                       {QStringLiteral("parser"), library},
                       {QStringLiteral("plain_bytes"), plainBytes},
                       {QStringLiteral("programmes"), qint64(guide.programmes.size())},
                       {QStringLiteral("channels"), qint64(guide.channels.size())},
                       {QStringLiteral("unreadable"), guide.unreadable},
                       {QStringLiteral("ms"), roundedMs(ms)},
                       {QStringLiteral("cpu_ms"), roundedMs(cpuMs() - cpuBefore)},
                       {QStringLiteral("mb_per_s"), roundedMs(plainBytes / 1e6 / (ms / 1000))},
                       {QStringLiteral("peak_rss_kb"), peakRssKb()},
                       {QStringLiteral("load"), loadAverage()}});
    } catch (const koru42::UserMessageError& error) {
        // A UserMessageError from either path goes to stderr with exit status 1.
        std::fprintf(stderr, "koru42-bench guide: %s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
