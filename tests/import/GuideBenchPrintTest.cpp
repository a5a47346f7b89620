/*
 * Runs the bench executable's guide printer as a child process on one XMLTV guide and checks the
 * lines it prints. The guide is read once from a temporary file and once gzip-compressed over
 * loopback HTTP, and both runs must print the same lines. An HTML login page served in place of
 * the guide must instead end with exit code 1, no output and a German error. printed() builds the
 * command line and collects the result in a BenchRun. The HTTP cases use an httplib server on a
 * background thread, which is stopped and joined at the end.
 */
#include "GzipFixture.h"

#include <gtest/gtest.h>

#include <httplib.h>
#include <zlib.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <thread>

using koru42::test::gzip;

namespace {

// A guide with what the printed lines must show: shortened and zoned times, a missing stop closed by
// the next start, the last programme open, a broken programme left out, a channel declared twice.
constexpr char kGuide[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<tv>
  <channel id="a.de"><display-name>A</display-name></channel>
  <channel id="a.de"><display-name>A HD</display-name></channel>
  <programme start="20240101060000 +0100" channel="a.de"><title>Früh &amp; spät</title></programme>
  <programme start="202401010600" stop="202401010700" channel="a.de"><title>Zweite</title></programme>
  <programme start="20240101070000" channel="a.de"><title>Tom & Jerry</title></programme>
  <programme start="20240101080000" channel="b.de"><title>Offen</title></programme>
</tv>
)";

// Expected stdout: the kept programmes first, then one line per channel id with its display names
// in declaration order. b.de has programmes but no channel element, so its list is empty. The
// first start is 3600 below Zweite's because of its +0100 zone, and its stop is Zweite's start.
const QStringList kLines = {
    R"({"channel":"a.de","start":1704085200,"stop":1704088800,"title":"Früh & spät"})",
    R"({"channel":"a.de","start":1704088800,"stop":1704092400,"title":"Zweite"})",
    R"({"channel":"b.de","start":1704096000,"stop":null,"title":"Offen"})",
    R"({"channel":"a.de","names":["A","A HD"]})",
    R"({"channel":"b.de","names":[]})",
};

// Result of one bench run; exitCode stays -1 unless the process reports one.
struct BenchRun {
    int exitCode = -1;
    QStringList lines;
    QString errors;
};

// Starts the binary at the build-given KORU42_BENCH path with the same guide, --print and --chunk
// 7 arguments each time, differing only in the source.
BenchRun printed(const QString& source) {
    QProcess bench;
    bench.start(QStringLiteral(KORU42_BENCH),
                {QStringLiteral("guide"), QStringLiteral("--xmltv"), source, QStringLiteral("--print"),
                 QStringLiteral("--chunk"), QStringLiteral("7")});
    // A timeout only records a failure; the output read so far is still returned and compared.
    EXPECT_TRUE(bench.waitForFinished(60000));
    // Empty pieces are dropped, so a trailing newline adds no blank line to the comparison.
    return {bench.exitCode(),
            QString::fromUtf8(bench.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
            QString::fromUtf8(bench.readAllStandardError())};
}

} // namespace

TEST(GuideBench, PrintsWhatTheReaderKeepsFromAFileAndFromAnAddress) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("guide.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kGuide);
    file.close();
    const BenchRun fromFile = printed(path);
    EXPECT_EQ(fromFile.exitCode, 0) << fromFile.errors.toStdString();
    EXPECT_EQ(fromFile.lines, kLines);

    // Through the providers' HTTP helper, compressed, piece by piece.
    httplib::Server server;
    // One gzip member at level 6, built once and served unchanged to every request.
    const QByteArray packed = gzip(kGuide);
    // The handler holds packed by reference, so the server has to stop before the test's end
    // destroys it.
    server.Get("/epg.xml.gz", [&packed](const httplib::Request&, httplib::Response& response) {
        response.set_content(packed.constData(), size_t(packed.size()), "application/octet-stream");
    });
    // A portal's login page where the guide should be: the reader's refusal ends the download.
    server.Get("/login", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<!DOCTYPE html><html><body>Login</body></html>", "text/html");
    });
    // Binds a free loopback port chosen by the system; the URLs below are built from it.
    const int port = server.bind_to_any_port("127.0.0.1");
    // listen_after_bind blocks until stop(), so it runs on its own thread while the child process
    // fetches.
    std::thread serving([&server] { server.listen_after_bind(); });
    const BenchRun fromAddress = printed(QStringLiteral("http://127.0.0.1:%1/epg.xml.gz").arg(port));
    EXPECT_EQ(fromAddress.exitCode, 0) << fromAddress.errors.toStdString();
    EXPECT_EQ(fromAddress.lines, kLines);
    const BenchRun fromPage = printed(QStringLiteral("http://127.0.0.1:%1/login").arg(port));
    // The reader's refusal makes the bench exit with 1 and print nothing.
    EXPECT_EQ(fromPage.exitCode, 1);
    EXPECT_TRUE(fromPage.lines.isEmpty());
    EXPECT_TRUE(fromPage.errors.contains(QStringLiteral("Statt des Programmführers kam eine Webseite")))
        << fromPage.errors.toStdString();
    // stop() makes listen_after_bind return; join must follow, since destroying a joinable
    // std::thread terminates the program.
    server.stop();
    serving.join();
}
