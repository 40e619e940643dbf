// The update check: the information file's reading and the version comparison as
// tables; the check against a small HTTP server of the test's own on 127.0.0.1
// (newer, same, malformed, HTTP errors, a lost connection, unreachable, too slow,
// endless);
// no network at all while the check is off; the Check Update On Startup command.

#include "ui/update/update_check.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QLabel>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "ui/theme/app_theme.h"
#include "ui/update/update_info.h"
#include "ui/update/update_link.h"
#include "window_fixture.h"

using namespace larkvault;
using namespace larkvault::test;

namespace {

// Answers every request that it has read whole with one canned response, or keeps
// silent, or drops the connection; counts the connections it was offered.
class TInfoServer : public QObject {
public:
    // Answer writes the canned response. Drop resets the connection. Silent reads the request and
    // then leaves the connection open with no reply.
    enum class TBehaviour { Answer, Silent, Drop };

    TInfoServer() {
        // No port is given, so the system picks a free one on the loopback address; Url reads it
        // back.
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Takes every pending connection. Each socket is parented to this server, so it is
            // deleted along with it.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++Connections;
                socket->setParent(this);
                // A request may arrive over several readyRead signals; Read gathers the pieces.
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(*socket); });
            }
        });
    }

    QString Url(const QString& path = QStringLiteral("/larkvault/Larkvault.inf")) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

    // Connects once itself and waits until the server has taken that connection,
    // by then it has taken every connection made before; false when it did not.
    bool Probe() {
        // Connections are accepted in the order they were made. Once the probe's own connection
        // has been counted, every earlier one has been counted too.
        const int before = Connections;
        // The probe socket is destroyed on return. Only the server's count of it matters.
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_server.serverPort());
        return QTest::qWaitFor([&] { return Connections > before; }, 20000);
    }

    TBehaviour Behaviour = TBehaviour::Answer;
    // Placed right after "HTTP/1.1 " in the status line, so it holds the code and the reason
    // together.
    QByteArray Status = "200 OK";
    QByteArray Body;
    // Counts every accepted connection, including those from Probe.
    int Connections = 0;
    // Holds the first line of the most recent complete request.
    QByteArray RequestLine;

private:
    void Read(QTcpSocket& socket) {
        // Keyed by socket, so requests on different connections are gathered separately.
        QByteArray& request = m_requests[&socket];
        request += socket.readAll();
        // A request counts as whole once its header has ended with a blank line. A GET has no body
        // to wait for.
        if (!request.contains("\r\n\r\n")) {
            return;
        }
        // For example "GET /larkvault/Larkvault.inf HTTP/1.1", without its CRLF.
        RequestLine = request.left(request.indexOf("\r\n"));
        if (Behaviour == TBehaviour::Drop) {
            // Abort drops the connection at once without any reply, which the client sees as a
            // lost connection.
            socket.abort();
        } else if (Behaviour == TBehaviour::Answer) {
            // Content-Length matches the body, and "Connection: close" tells the client that no
            // second request will be served on this connection.
            socket.write("HTTP/1.1 " + Status + "\r\nContent-Type: text/plain\r\nContent-Length: " +
                         QByteArray::number(Body.size()) + "\r\nConnection: close\r\n\r\n" + Body);
            // Closes only after the pending response has been written.
            socket.disconnectFromHost();
        }
    }

    QTcpServer m_server;
    std::map<QTcpSocket*, QByteArray> m_requests;
};

// Answers every request with a header and then an endless body, as fast as the
// reader takes it, on a thread of its own so that it writes while the window's
// thread is busy; counts the bytes of body the system has taken. Plain sockets and a
// standard thread, so that ThreadSanitizer sees every hand-over between the threads.
class TEndlessServer {
public:
    // Each send offers 64 KiB of 'x' characters.
    static constexpr std::size_t kChunkBytes = 64 * 1024;

    TEndlessServer() {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Port 0 lets the system choose a free port; getsockname below reads that choice back.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // If any step fails, the constructor returns with port 0 and no thread, and Written stays
        // 0.
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_listener, 4) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        m_port = ntohs(address.sin_port);
        // The thread starts last, after m_port is set.
        m_thread = std::thread([this] { Serve(); });
    }
    ~TEndlessServer() {
        // WaitFor checks this flag every 50 ms, so the thread ends soon after. The listener is
        // closed only after the join, once the thread can no longer use it.
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
        if (m_listener >= 0) {
            ::close(m_listener);
        }
    }
    TEndlessServer(const TEndlessServer&) = delete;
    TEndlessServer& operator=(const TEndlessServer&) = delete;

    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/larkvault/Larkvault.inf").arg(m_port); }

    // Atomic because the serving thread adds to it while the test thread reads it.
    std::atomic<qint64> Written{0};

private:
    // Waits for fd to be ready for events, a short while at a time, until stopped.
    bool WaitFor(int fd, short events) const {
        // Returns true as soon as fd is ready, or false only once stopping has been asked for. A
        // poll that times out or fails just tries again.
        while (!m_stop) {
            pollfd ready{fd, events, 0};
            if (::poll(&ready, 1, 50) > 0) {
                return true;
            }
        }
        return false;
    }

    void Serve() {
        // Serves one connection at a time and closes it before accepting the next.
        while (WaitFor(m_listener, POLLIN)) {
            const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0) {
                Answer(connection);
                ::close(connection);
            }
        }
    }

    void Answer(int connection) {
        char request[4096];
        // A single recv of up to 4096 bytes is taken as the request. Its content is not checked.
        if (!WaitFor(connection, POLLIN) || ::recv(connection, request, sizeof request, 0) <= 0) {
            return;
        }
        // The header has no Content-Length, so the body ends only when the connection closes.
        const std::string header = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n";
        // MSG_NOSIGNAL makes a write to a closed peer return an error instead of raising SIGPIPE.
        if (::send(connection, header.data(), header.size(), MSG_NOSIGNAL) < 0) {
            return;
        }
        const std::string chunk(kChunkBytes, 'x');
        while (WaitFor(connection, POLLOUT)) {
            // MSG_DONTWAIT keeps a full socket buffer from blocking the thread past the stop
            // check. EAGAIN simply waits for the next POLLOUT.
            const ssize_t sent = ::send(connection, chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            // Any other error, such as the reader resetting the connection, ends this answer.
            if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                return;
            }
            if (sent > 0) {
                // Counts the bytes the kernel accepted, which bounds how much the reader can have
                // taken.
                Written += sent;
            }
        }
    }

    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

std::vector<int> CurrentVersion() {
    // Assumes the build's version text parses. The dereference needs a value.
    return *ParseVersion(QString::fromStdString(TDMCommon::GetBuildInfo()));
}

QString NewerVersion() {
    // One higher in the first number than the build's own, so the check always sees it as newer.
    std::vector<int> version = CurrentVersion();
    version[0] += 1;
    return VersionText(version);
}

// The settings of a check of url; the limit is long enough for a loaded machine
// unless a test means to reach it.
std::string Settings(const QString& url, bool onStart = true, int timeoutMs = 20000) {
    // Builds the [LiveUpdate] section text that the fixture reads as the settings file.
    return QStringLiteral("[LiveUpdate]\nOnStartCheck=%1\nInfoFileURL=%2\nTimeoutMilliseconds=%3\n")
        .arg(onStart ? 1 : 0)
        .arg(url)
        .arg(timeoutMs)
        .toStdString();
}

// Starts the window's check and waits for its end; false when it did not end.
bool RunCheck(TWindowFixture& f) {
    // The check object is created by this start call and found afterwards as a child of the
    // window. It is absent when no check was started.
    f.Window->StartUpdateCheck();
    auto* check = f.Window->findChild<TUpdateCheck*>();
    if (check == nullptr) {
        return false;
    }
    // The spy is made after the start, so this relies on Finished coming later, from the event
    // loop.
    QSignalSpy finished(check, &TUpdateCheck::Finished);
    // Waits up to 30 s while handling events. It is true only when Finished was emitted.
    return finished.wait(30000);
}

bool LoggedWarningWith(const TWindowFixture& f, const QString& part) {
    // Matches lines that carry the warning level, the failure text and the given part all
    // together.
    const QStringList lines = QString::fromStdString(ReadLogText(f.DataFolder() / "logs")).split('\n');
    for (const QString& line : lines) {
        if (line.contains(QStringLiteral("WARN ")) && line.contains(QStringLiteral("Update: check failed")) &&
            line.contains(part)) {
            return true;
        }
    }
    return false;
}

// Whether a label draws some of its pixels in the given colour (a link's underline is).
bool LinkColourDrawn(QLabel& label, const QColor& colour) {
    // Renders the label off screen and looks for an exact RGB match. Alpha is ignored.
    const QImage image = label.grab().toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).rgb() == colour.rgb()) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

class UpdateCheckTest : public QObject {
    Q_OBJECT
private slots:
    void readsTheInformationFile_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QStringList>("downloads");
        QTest::addColumn<QString>("error");
        // Each row gives the file's bytes, the expected version text, the kept download addresses
        // and the expected error, which is empty on success.
        QTest::newRow("version and two downloads")
            << QByteArray(
                   "#version=1.2.3.4\n#download=https://dl.example/lv-1.2.3.4.tar.gz\n"
                   "#download=http://mirror.example/lv.tar.gz\n")
            << "1.2.3.4"
            << QStringList{"https://dl.example/lv-1.2.3.4.tar.gz", "http://mirror.example/lv.tar.gz"}
            << QString();
        // Shows that the keys are matched in any letter case, around spaces and CRLF, and that
        // other lines are passed over.
        QTest::newRow("CRLF, spaces, other lines and any letter case")
            << QByteArray(
                   "; Lark Vault\r\n  #Version = 2.0 \r\nnotes=faster\r\n#DOWNLOAD= https://dl.example/a "
                   "\r\n")
            << "2.0" << QStringList{"https://dl.example/a"} << QString();
        QTest::newRow("no download") << QByteArray("#version=3.0.0.0\n") << "3.0.0.0" << QStringList()
                                     << QString();
        // Addresses that are not web addresses are dropped one by one, while the version itself is
        // still accepted.
        QTest::newRow("downloads that are no web address are left out")
            << QByteArray(
                   "#version=3.0.0.0\n#download=file:///usr/bin/sh\n#download=javascript:alert(1)\n"
                   "#download=https://\n#download=ftp://dl.example/a\n")
            << "3.0.0.0" << QStringList() << QString();
        QTest::newRow("empty") << QByteArray() << QString() << QStringList() << "no #version line";
        QTest::newRow("a web page") << QByteArray("<html><body>Not here</body></html>") << QString()
                                    << QStringList() << "no #version line";
        QTest::newRow("version with letters")
            << QByteArray("#version=1.2.beta\n#download=https://dl.example/a\n") << QString() << QStringList()
            << "#version=1.2.beta is not a version";
        QTest::newRow("five numbers") << QByteArray("#version=1.2.3.4.5\n") << QString() << QStringList()
                                      << "#version=1.2.3.4.5 is not a version";
        // Each number must fit in 0..65535, so 65536 makes the whole version invalid.
        QTest::newRow("a number above 65535") << QByteArray("#version=1.65536\n") << QString()
                                              << QStringList() << "#version=1.65536 is not a version";
        QTest::newRow("a signed number") << QByteArray("#version=+1.0\n") << QString() << QStringList()
                                         << "#version=+1.0 is not a version";
        QTest::newRow("an empty number") << QByteArray("#version=1..2\n") << QString() << QStringList()
                                         << "#version=1..2 is not a version";
        QTest::newRow("two versions") << QByteArray("#version=1.0\n#version=2.0\n") << QString()
                                      << QStringList() << "more than one #version line";
    }
    void readsTheInformationFile() {
        QFETCH(QByteArray, content);
        QFETCH(QString, version);
        QFETCH(QStringList, downloads);
        QFETCH(QString, error);
        const TUpdateInfoParse parsed = ParseUpdateInfo(content);
        QCOMPARE(parsed.Error, error);
        // The info is present exactly when there is no error.
        QCOMPARE(parsed.Info.has_value(), error.isEmpty());
        if (parsed.Info) {
            QCOMPARE(VersionText(parsed.Info->Version), version);
            QStringList urls;
            for (const QUrl& url : parsed.Info->Downloads) {
                urls.append(url.toString());
            }
            QCOMPARE(urls, downloads);
        }
    }

    void offersOnlyANewerVersionWithADownload_data() {
        QTest::addColumn<QString>("published");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("withDownload");
        QTest::addColumn<bool>("offered");
        QTest::newRow("newer build") << "1.2.3.5"
                                     << "1.2.3.4" << true << true;
        // Compared number by number, so 10 is greater than 9. Compared as text, 1.10 would come
        // before 1.9.
        QTest::newRow("numbers, not text: 1.10 after 1.9") << "1.10"
                                                           << "1.9.0.0" << true << true;
        QTest::newRow("newer major, smaller rest") << "2"
                                                   << "1.99.99.99" << true << true;
        QTest::newRow("same, written shorter") << "1.2"
                                               << "1.2.0.0" << true << false;
        QTest::newRow("same") << "1.2.3.4"
                              << "1.2.3.4" << true << false;
        QTest::newRow("older") << "1.2.3.3"
                               << "1.2.3.4" << true << false;
        QTest::newRow("older: 1.9 before 1.10") << "1.9"
                                                << "1.10" << true << false;
        QTest::newRow("newer without download") << "9.0.0.0"
                                                << "1.2.3.4" << false << false;
    }
    void offersOnlyANewerVersionWithADownload() {
        QFETCH(QString, published);
        QFETCH(QString, current);
        QFETCH(bool, withDownload);
        QFETCH(bool, offered);
        // Starts without downloads; the row decides whether two are added.
        TUpdateInfo info{*ParseVersion(published), {}};
        if (withDownload) {
            info.Downloads = {QUrl(QStringLiteral("https://dl.example/first")),
                              QUrl(QStringLiteral("https://dl.example/second"))};
        }
        const std::optional<QUrl> download = OfferedDownload(info, *ParseVersion(current));
        QCOMPARE(download.has_value(), offered);
        if (download) {
            // Of the two downloads, only the first is offered.
            QCOMPARE(download->toString(), QStringLiteral("https://dl.example/first"));
        }
    }

    void aDownloadNoBrowserOpensIsNamedInABox() {
        TInfoServer server;
        server.Body = ("#version=" + NewerVersion() + "\n#download=https://dl.example/lv.tar.gz\n").toUtf8();
        TWindowFixture f(Settings(server.Url()));
        QVERIFY(RunCheck(f));
        // Set after the check, so only opening the link meets a browser that will not start.
        f.Prompts.BrowserStarts = false;

        // Emitting the signal stands for a click on the link.
        emit f.Find<QLabel>("slblUpdate")->linkActivated(QStringLiteral("https://dl.example/lv.tar.gz"));

        // The address is handed on first, and an error box follows when the browser fails.
        QCOMPARE(f.Prompts.Kinds(), (QStringList{"url", "error"}));
        QCOMPARE(f.Prompts.Shown[1].Text,
                 QStringLiteral("No browser could be started to open https://dl.example/lv.tar.gz"));
    }

    void newerVersionShowsALinkAtTheRightOfTheStatusBar() {
        TInfoServer server;
        server.Body = ("#version=" + NewerVersion() +
                       "\n#download=https://dl.example/lv.tar.gz\n"
                       "#download=https://mirror.example/lv.tar.gz\n")
                          .toUtf8();
        TWindowFixture f(Settings(server.Url()));
        QVERIFY(RunCheck(f));

        // The request must ask for exactly the configured path.
        QCOMPARE(server.RequestLine, QByteArray("GET /larkvault/Larkvault.inf HTTP/1.1"));
        auto* link = f.Find<QLabel>("slblUpdate");
        QVERIFY(link != nullptr);
        QVERIFY(link->isVisible());
        const QString text = QStringLiteral("Version %1 is available").arg(NewerVersion());
        QVERIFY2(link->text().contains(text), qPrintable(link->text()));
        QVERIFY(link->text().contains(QStringLiteral("href=\"https://dl.example/lv.tar.gz\"")));
        QCOMPARE(link->accessibleName(), text);
        // The right end of the status bar, beside the panels, whose last stays empty.
        QCOMPARE(link->parentWidget(), f.Window->statusBar());
        // The last panel stays empty, and the link must lie to the right of it.
        auto* lastPanel = f.Find<QLabel>("sstsbrMainPanel10");
        QCOMPARE(lastPanel->text(), QString());
        // Retried, because the status bar lays out its widgets only after events have been
        // handled.
        QTRY_VERIFY(link->geometry().left() > lastPanel->geometry().right());
        // On the dark palette the link is drawn in that palette's link colour, which reads there.
        ApplyTheme(TTheme::Dark);
        QCoreApplication::processEvents();
        const QColor linkColour = link->palette().color(QPalette::Link);
        // A link colour lighter than mid-grey, as the dark window needs.
        QVERIFY(linkColour.lightness() > 128);
        QVERIFY(LinkColourDrawn(*link, linkColour));
        ApplyTheme(TTheme::Original);
        QVERIFY(f.Logged("Update: checking on startup, current=" + TDMCommon::GetBuildInfo()));
        QVERIFY(f.Logged("Update: version " + NewerVersion().toStdString() +
                         " is available at https://dl.example/lv.tar.gz"));

        // Clicked, the address goes to the browser; nothing is fetched here.
        const int connections = server.Connections;
        // Sent the same way as a click would be, on the same label.
        emit link->linkActivated(QStringLiteral("https://dl.example/lv.tar.gz"));
        QCOMPARE(f.Prompts.Kinds(), QStringList{"url"});
        QCOMPARE(f.Prompts.Shown[0].Text, QStringLiteral("https://dl.example/lv.tar.gz"));
        // An unchanged count shows that opening the link made no connection to the server.
        QCOMPARE(server.Connections, connections);
    }

    // The address comes from the server: "lv<U+202E>zg.rat.exe" would read as
    // "lvexe.tar.gz" in the tooltip.
    void theLinksTooltipShowsCharactersThatReorderAsEscapes() {
        // A standalone link, with no window or server behind it.
        TUpdateLink link;
        link.SetUpdate(QStringLiteral("Version 9 is available"),
                       QUrl(QString::fromUtf8("https://dl.example/lv\xe2\x80\xae"
                                              "zg.rat.exe")));
        // The raw tooltip must not contain the reordering character itself.
        QVERIFY2(!link.toolTip().contains(QChar(0x202E)), qPrintable(link.toolTip()));
        QCOMPARE(ShownToolTip(link.toolTip()), QStringLiteral("https://dl.example/lv\\u202ezg.rat.exe"));
    }

    void answersWithoutANewerVersionShowNothing_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("logLine");
        const QString current = QString::fromStdString(TDMCommon::GetBuildInfo());
        // A published version equal to the build's own, even with a download, is not offered.
        QTest::newRow("same version")
            << ("#version=" + current + "\n#download=https://dl.example/lv.tar.gz\n").toUtf8()
            << "Update: no newer version to download, current=" + current + " published=" + current;
        QTest::newRow("newer without download")
            << ("#version=" + NewerVersion() + "\n").toUtf8()
            << "Update: no newer version to download, current=" + current + " published=" + NewerVersion();
    }
    void answersWithoutANewerVersionShowNothing() {
        QFETCH(QByteArray, body);
        QFETCH(QString, logLine);
        TInfoServer server;
        server.Body = body;
        TWindowFixture f(Settings(server.Url()));
        QVERIFY(RunCheck(f));
        // Exactly one connection, so a normal answer is fetched only once.
        QCOMPARE(server.Connections, 1);
        // With nothing to offer, the status bar gets no link label at all.
        QVERIFY(f.Find<QLabel>("slblUpdate") == nullptr);
        QVERIFY(f.Logged(logLine.toStdString()));
        QVERIFY(f.Prompts.Shown.empty());
    }

    void failuresGoOnlyIntoTheLog_data() {
        QTest::addColumn<int>("behaviour");
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("reason");
        const auto answer = int(TInfoServer::TBehaviour::Answer);
        // Each reason is a piece of text that must appear in the logged warning.
        QTest::newRow("malformed") << answer << QByteArray("200 OK") << QByteArray("<html>Moved</html>")
                                   << true << "the information file is malformed: no #version line";
        QTest::newRow("HTTP error") << answer << QByteArray("404 Not Found")
                                    << QByteArray("#version=99.0\n#download=https://dl.example/a\n") << true
                                    << "Not Found";
        QTest::newRow("lost connection")
            << int(TInfoServer::TBehaviour::Drop) << QByteArray() << QByteArray() << true << "closed";
        // Paired with a 300 ms limit below, so the silent server times the check out.
        QTest::newRow("no answer within the limit") << int(TInfoServer::TBehaviour::Silent) << QByteArray()
                                                    << QByteArray() << true << "no answer within 300 ms";
        // Uses the port of a server that has already closed, so the connection is refused.
        QTest::newRow("unreachable") << answer << QByteArray() << QByteArray() << false << "refused";
    }
    void failuresGoOnlyIntoTheLog() {
        QFETCH(int, behaviour);
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, reachable);
        QFETCH(QString, reason);
        TInfoServer server;
        QString url;
        {
            // A port that was just free and is closed again, for the unreachable case.
            TInfoServer closed;
            // The inner server is destroyed at the end of this block, which leaves its port
            // closed.
            url = closed.Url();
        }
        server.Behaviour = TInfoServer::TBehaviour(behaviour);
        server.Status = status;
        server.Body = body;
        // Only the silent case needs the short limit. The rest keep 20 s so that a loaded machine
        // does not time out.
        const bool slow = server.Behaviour == TInfoServer::TBehaviour::Silent;
        TWindowFixture f(Settings(reachable ? server.Url() : url, true, slow ? 300 : 20000));

        f.Window->StartUpdateCheck();
        auto* check = f.Window->findChild<TUpdateCheck*>();
        QVERIFY(check != nullptr);
        QSignalSpy finished(check, &TUpdateCheck::Finished);
        // The window was up and the start returned before any answer came.
        QVERIFY(f.Window->isVisible());
        // No Finished yet proves that StartUpdateCheck returned without waiting for the network.
        QCOMPARE(finished.count(), 0);
        QVERIFY(finished.wait(30000));

        // Qt's HTTP client may send the request once more on a dropped connection.
        QCOMPARE(server.Connections > 0, reachable);
        QVERIFY2(LoggedWarningWith(f, reason), qPrintable(reason));
        // The warning must also name the address that failed.
        QVERIFY(LoggedWarningWith(f, QStringLiteral("url=") + (reachable ? server.Url() : url)));
        QVERIFY(f.Find<QLabel>("slblUpdate") == nullptr);
        QVERIFY(f.Prompts.Shown.empty());
    }

    // The window's thread is busy for a while after the check starts; an endless
    // answer must not pile up meanwhile, and the check gives up past the cap.
    void anEndlessAnswerIsCutOffAtTheCap() {
        // 32 MiB, far above the 65536-byte cap.
        constexpr qint64 kFarPastTheCap = 32 * 1024 * 1024;
        TEndlessServer server;
        TWindowFixture f(Settings(server.Url()));
        f.Window->StartUpdateCheck();
        auto* check = f.Window->findChild<TUpdateCheck*>();
        QVERIFY(check != nullptr);
        QSignalSpy finished(check, &TUpdateCheck::Finished);

        // Busy without handling events, until the server has sent far more than the
        // cap (what a reader without a cap takes) or a while has passed.
        const auto busyUntil = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        // Keeps the window's thread busy without handling events, for at most 3 s or until the
        // server has written 32 MiB.
        while (server.Written < kFarPastTheCap && std::chrono::steady_clock::now() < busyUntil) {
            QThread::yieldCurrentThread();
        }
        QVERIFY(finished.wait(30000));

        // The server wrote less than 32 MiB, so reading stopped instead of taking in the whole
        // stream.
        QVERIFY2(server.Written < kFarPastTheCap, qPrintable(QString::number(server.Written)));
        // The failure names the 65536-byte cap.
        QVERIFY(LoggedWarningWith(f, QStringLiteral("the answer is larger than 65536 bytes")));
        QVERIFY(f.Find<QLabel>("slblUpdate") == nullptr);
        QVERIFY(f.Prompts.Shown.empty());
    }

    void nothingTouchesTheNetworkWhileTheCheckIsOff() {
        TInfoServer server;
        server.Body = ("#version=" + NewerVersion() + "\n#download=https://dl.example/a\n").toUtf8();
        TWindowFixture f(Settings(server.Url(), false));
        // OnStartCheck=0 in the settings leaves the command unchecked.
        QVERIFY(!f.Action("actCheckUpdate")->isChecked());

        // With the check off, this start must do nothing.
        f.Window->StartUpdateCheck();
        // The probe is the only connection the server should have seen. A count of 1 below rules
        // out any earlier one.
        QVERIFY(server.Probe());

        QCOMPARE(server.Connections, 1);
        // No network manager or check object was even created.
        QVERIFY(f.Window->findChildren<QNetworkAccessManager*>().isEmpty());
        QVERIFY(f.Window->findChild<TUpdateCheck*>() == nullptr);
        for (const std::string& line : f.LogMessages()) {
            // No log line may start with "Update: ".
            QVERIFY2(line.rfind("Update: ", 0) != 0, line.c_str());
        }
    }

    void checkUpdateOnStartupTogglesAndIsStored() {
        TInfoServer server;
        TWindowFixture f(Settings(server.Url()));
        QAction* command = f.Action("actCheckUpdate");
        QVERIFY(command->isChecked());

        // Each trigger flips the command, the module flag and the stored OnStartCheck value
        // together, and logs the change.
        command->trigger();
        QVERIFY(!command->isChecked());
        QVERIFY(!f.Module.OnStartCheckUpdate);
        QCOMPARE(f.Setting("LiveUpdate", "OnStartCheck"), std::string("0"));
        QVERIFY(f.Logged("Update: auto check on startup disabled"));

        command->trigger();
        QVERIFY(command->isChecked());
        QVERIFY(f.Module.OnStartCheckUpdate);
        QCOMPARE(f.Setting("LiveUpdate", "OnStartCheck"), std::string("1"));
        QVERIFY(f.Logged("Update: auto check on startup enabled"));

        // The command runs no check of its own.
        QVERIFY(server.Probe());
        QCOMPARE(server.Connections, 1);
        QVERIFY(f.Window->findChildren<QNetworkAccessManager*>().isEmpty());
    }
};

// Creates the application and runs every private slot in order, with each _data slot feeding the
// slot of the same name.
QTEST_MAIN(UpdateCheckTest)
#include "update_check_test.moc"
