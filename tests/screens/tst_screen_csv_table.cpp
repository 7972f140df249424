// The CSV text of a table (quoting, line ends, UTF-8), its number, time and
// settlement fields, and writing a file: the whole file or nothing, an
// existing file kept when the write fails, and the message that says why.
#include "screens/common/csv_table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <cmath>
#include <csignal>
#include <limits>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif
#ifdef Q_OS_LINUX
#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#endif

using namespace wattmere;

namespace {

CsvTable sample()
{
    return {QStringLiteral("sip"),
            QStringLiteral("System prices"),
            QStringLiteral("wattmere-prices-sip-2026-12-15.csv"),
            {QStringLiteral("Settlement period"), QStringLiteral("Price (£/MWh)")},
            {{QStringLiteral("1"), QStringLiteral("71.2")}, {QStringLiteral("2"), QString()}}};
}

const QByteArray kSampleText = QByteArrayLiteral("Settlement period,Price (\xC2\xA3/MWh)\r\n1,71.2\r\n2,\r\n");

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

#ifdef Q_OS_UNIX
// Files larger than `bytes` cannot be written while this lives (the write
// fails with EFBIG instead of raising SIGXFSZ).
struct FileSizeLimit
{
    explicit FileSizeLimit(rlim_t bytes)
    {
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (getrlimit(RLIMIT_FSIZE, &previous) != 0)
            return;
        rlimit limit = previous;
        limit.rlim_cur = bytes;
        set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        if (set)
            setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    rlimit previous{};
    void (*previousHandler)(int) = SIG_DFL;
    bool set = false;
};
#endif

#ifdef Q_OS_LINUX
// A file system of `bytes` (tmpfs) mounted over `dir` while this lives, seen
// by this thread alone: the thread first moves into a private mount namespace
// of its own, which takes root (or CAP_SYS_ADMIN). `failure` says why not.
struct SmallFileSystem
{
    SmallFileSystem(const QString &dir, qint64 bytes)
        : path(QFile::encodeName(dir))
    {
        const QByteArray options = "size=" + QByteArray::number(bytes);
        if (unshare(CLONE_NEWNS) != 0)
            failure = QStringLiteral("unshare(CLONE_NEWNS): %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        else if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            failure = QStringLiteral("private mounts: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        else if (mount("wattmere-test", path.constData(), "tmpfs", 0, options.constData()) != 0)
            failure = QStringLiteral("mount tmpfs: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        else
            mounted = true;
    }
    ~SmallFileSystem()
    {
        if (mounted)
            umount2(path.constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    QByteArray path;
    bool mounted = false;
    QString failure;
};
#endif

CsvTable withRows(int count)
{
    CsvTable table = sample();
    table.rows.clear();
    for (int i = 0; i < count; ++i)
        table.rows.append({QString::number(i), QStringLiteral("71.2")});
    return table;
}

} // namespace

class TestScreenCsvTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void field_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "Wind"
                               << "Wind";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("spaces and unit stay bare") << "Price (£/MWh)"
                                                   << "Price (£/MWh)";
        QTest::newRow("comma") << "Pumped storage, hydro"
                               << "\"Pumped storage, hydro\"";
        QTest::newRow("quote doubled") << "the \"Total\" row"
                                       << "\"the \"\"Total\"\" row\"";
        QTest::newRow("line feed") << "two\nlines"
                                   << "\"two\nlines\"";
        QTest::newRow("carriage return") << "a\rb"
                                         << "\"a\rb\"";
        QTest::newRow("only a quote") << "\""
                                      << "\"\"\"\"";
        // Text a spreadsheet would run as a formula is read as text (a
        // leading apostrophe, then quoted as any field); numbers stay numbers.
        QTest::newRow("formula") << "=HYPERLINK(\"http://x.example\",\"open\")"
                                 << "\"'=HYPERLINK(\"\"http://x.example\"\",\"\"open\"\")\"";
        QTest::newRow("plus") << "+1+2"
                              << "'+1+2";
        QTest::newRow("minus before text") << "-A1"
                                           << "'-A1";
        QTest::newRow("minus alone") << "-"
                                     << "'-";
        QTest::newRow("at") << "@SUM(A1:A9)"
                            << "'@SUM(A1:A9)";
        QTest::newRow("tab first") << "\tcmd"
                                   << "'\tcmd";
        QTest::newRow("carriage return first") << "\r=1"
                                               << "\"'\r=1\"";
        QTest::newRow("negative number") << "-312.5"
                                         << "-312.5";
        QTest::newRow("negative whole number") << "-5"
                                               << "-5";
        QTest::newRow("minus, number, then text") << "-5+A1"
                                                  << "'-5+A1";
        QTest::newRow("minus and a dot only") << "-."
                                              << "'-.";
        QTest::newRow("equals inside") << "a=b"
                                       << "a=b";
    }

    void field()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(csv::field(value), expected);
    }

    // Header and rows, every line ended by CRLF, UTF-8; a field that needs it
    // quoted in place.
    void text()
    {
        QCOMPARE(csv::text(sample()), kSampleText);
        CsvTable table = sample();
        table.rows = {{QStringLiteral("a,b"), QStringLiteral("x")}};
        QCOMPARE(csv::text(table), QByteArrayLiteral("Settlement period,Price (\xC2\xA3/MWh)\r\n\"a,b\",x\r\n"));
        table.rows.clear();
        QCOMPARE(csv::text(table), QByteArrayLiteral("Settlement period,Price (\xC2\xA3/MWh)\r\n"));
    }

    // The value as held: read back, the same double; no rounding, grouping
    // or exponent.
    void number_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 28449.0 << "28449";
        QTest::newRow("beyond display decimals") << 71.23456789 << "71.23456789";
        QTest::newRow("binary fraction") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("negative") << -312.5 << "-312.5";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("large, no grouping or exponent") << 25000000.0 << "25000000";
        QTest::newRow("small, no exponent") << 0.000125 << "0.000125";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "";
    }

    void number()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        const QString text = csv::number(value);
        QCOMPARE(text, expected);
        if (std::isfinite(value)) {
            bool ok = false;
            QCOMPARE(text.toDouble(&ok), value);
            QVERIFY(ok);
        }
    }

    void optionalNumber()
    {
        QCOMPARE(csv::number(std::optional<double>()), QString());
        QCOMPARE(csv::number(std::optional<double>(12.5)), QStringLiteral("12.5"));
    }

    void time_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("UTC") << QDateTime(QDate(2026, 12, 15), QTime(10, 30), QTimeZone::utc())
                             << "2026-12-15T10:30:00Z";
        // London summer time: one hour ahead of UTC.
        QTest::newRow("another zone") << QDateTime(QDate(2026, 6, 10), QTime(0, 30), QTimeZone("Europe/London"))
                                      << "2026-06-09T23:30:00Z";
        QTest::newRow("offset") << QDateTime(QDate(2026, 12, 15), QTime(12, 0), QTimeZone(3600))
                                << "2026-12-15T11:00:00Z";
        QTest::newRow("invalid") << QDateTime() << "";
    }

    void time()
    {
        QFETCH(QDateTime, value);
        QFETCH(QString, expected);
        QCOMPARE(csv::time(value), expected);
    }

    // The settlement day is the London date; period 1 starts at its midnight.
    void settlementOf_data()
    {
        QTest::addColumn<QDateTime>("utc");
        QTest::addColumn<QString>("date");
        QTest::addColumn<qint64>("period");
        const auto utc = [](int y, int m, int d, int h, int min) {
            return QDateTime(QDate(y, m, d), QTime(h, min), QTimeZone::utc());
        };
        QTest::newRow("winter midnight") << utc(2026, 12, 15, 0, 0) << "2026-12-15" << qint64(1);
        QTest::newRow("winter last period") << utc(2026, 12, 15, 23, 30) << "2026-12-15" << qint64(48);
        QTest::newRow("inside a period") << utc(2026, 12, 15, 10, 47) << "2026-12-15" << qint64(22);
        QTest::newRow("summer: 23:00 UTC is the next day") << utc(2026, 6, 9, 23, 0) << "2026-06-10" << qint64(1);
        QTest::newRow("summer: 00:00 UTC is period 3") << utc(2026, 6, 10, 0, 0) << "2026-06-10" << qint64(3);
        // 2026-10-25 has 50 periods.
        QTest::newRow("autumn clock change, last") << utc(2026, 10, 25, 23, 30) << "2026-10-25" << qint64(50);
        QTest::newRow("invalid") << QDateTime() << "" << qint64(0);
    }

    void settlementOf()
    {
        QFETCH(QDateTime, utc);
        QFETCH(QString, date);
        QFETCH(qint64, period);
        const csv::Settlement settlement = csv::settlementOf(utc);
        QCOMPARE(settlement.date, date);
        QCOMPARE(settlement.period, period);
    }

    // Screen, section and day; a section named after its screen does not
    // repeat the screen's word.
    void suggestedFileName_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("name");
        QTest::newRow("section") << "prices"
                                 << "sip" << QDate(2026, 12, 15) << "wattmere-prices-sip-2026-12-15.csv";
        QTest::newRow("no day") << "hald"
                                << "fleet" << QDate() << "wattmere-hald-fleet.csv";
        QTest::newRow("screen word first")
            << "demand"
            << "demand-forecast" << QDate(2026, 12, 15) << "wattmere-demand-forecast-2026-12-15.csv";
        QTest::newRow("screen word first, no day") << "wind"
                                                   << "wind-forecast" << QDate() << "wattmere-wind-forecast.csv";
        QTest::newRow("the screen's word alone") << "wind"
                                                 << "wind" << QDate(2026, 1, 2) << "wattmere-wind-2026-01-02.csv";
        QTest::newRow("word inside, kept") << "prices"
                                           << "sip-prices" << QDate() << "wattmere-prices-sip-prices.csv";
        QTest::newRow("a longer word, kept") << "wind"
                                             << "windfor" << QDate() << "wattmere-wind-windfor.csv";
    }

    void suggestedFileName()
    {
        QFETCH(QString, screen);
        QFETCH(QString, id);
        QFETCH(QDate, day);
        QFETCH(QString, name);
        QCOMPARE(csv::suggestedFileName(screen, id, day), name);
    }

    void names()
    {
        QCOMPARE(csv::menuText(sample()), QStringLiteral("Export System prices as CSV…"));

        const QList<ExportEntry> list = csv::exportList({sample()});
        QCOMPARE(list.size(), 1);
        const ExportEntry &entry = list.first();
        QCOMPARE(entry.sectionId, QStringLiteral("sip"));
        QCOMPARE(entry.title, sample().title);
        QCOMPARE(entry.fileName, sample().fileName);
        QCOMPARE(entry.text, QStringLiteral("Export System prices as CSV…"));
        const QUrl file = entry.fileUrl;
        QVERIFY(file.isLocalFile());
        QCOMPARE(QFileInfo(file.toLocalFile()).fileName(), sample().fileName);
        QCOMPARE(entry.folderUrl.toLocalFile(), QFileInfo(file.toLocalFile()).absolutePath());
        QVERIFY(QFileInfo(entry.folderUrl.toLocalFile()).isDir());
    }

    // The whole file, nothing beside it.
    void writes()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("prices.csv"));
        QCOMPARE(csv::exportTo({sample()}, QStringLiteral("sip"), QUrl::fromLocalFile(path)), QString());
        QCOMPARE(readAll(path), kSampleText);
        QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("prices.csv")});

        // Saving again replaces the file whole.
        CsvTable shorter = sample();
        shorter.rows.removeLast();
        QCOMPARE(csv::write(shorter, path), QString());
        QCOMPARE(readAll(path), QByteArrayLiteral("Settlement period,Price (\xC2\xA3/MWh)\r\n1,71.2\r\n"));
    }

    // A file that cannot be written: the message names the file and the
    // reason, and no file (partial or temporary) is left.
    void unwritablePath()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("missing/prices.csv"));
        const QString message = csv::write(sample(), path);
        QVERIFY2(message.startsWith(QStringLiteral("Could not save prices.csv: ")), qPrintable(message));
        QVERIFY(message.size() > QStringLiteral("Could not save prices.csv: ").size());
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(filesIn(dir.path()).isEmpty());
    }

    // A failure keeps the file that was there as it was, and leaves no
    // temporary file: here the file size limit stops the write half-way.
    void existingFileKeptOnFailure()
    {
#ifndef Q_OS_UNIX
        QSKIP("needs a per-process file size limit (setrlimit), which Windows does not have");
#else
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("prices.csv"));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old contents\n");
        }
        CsvTable large = sample();
        for (int i = 0; i < 2000; ++i)
            large.rows.append({QString::number(i), QStringLiteral("71.2")});

        QString message;
        {
            const FileSizeLimit limit(1024);
            QVERIFY(limit.set);
            message = csv::write(large, path);
        }
        QVERIFY2(message.startsWith(QStringLiteral("Could not save prices.csv: ")), qPrintable(message));
        QCOMPARE(readAll(path), QByteArrayLiteral("old contents\n"));
        QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("prices.csv")});
#endif
    }

    // A full disk: the write fails part-way (or at once) and the file that
    // was there stays whole. A table under 16 KB is the case a buffered save
    // file got wrong: its flush failed only when committing, and the old file
    // was replaced by what fitted.
    void fullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<qint64>("diskBytes");
        QTest::newRow("small table, one free page") << 600 << qint64(8192);
        QTest::newRow("small table, disk already full") << 600 << qint64(4096);
        QTest::newRow("large table, one free page") << 4000 << qint64(8192);
    }

    void fullDiskKeepsTheOldFile()
    {
#ifndef Q_OS_LINUX
        QSKIP("needs a small file system made by the test (tmpfs in a private mount namespace), which only Linux "
              "offers without administrator rights");
#else
        QFETCH(int, rows);
        QFETCH(qint64, diskBytes);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const SmallFileSystem disk(dir.path(), diskBytes);
        if (!disk.mounted)
            QSKIP(qPrintable(QStringLiteral("cannot make a small file system: %1").arg(disk.failure)));
        const QString path = dir.filePath(QStringLiteral("prices.csv"));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            QCOMPARE(old.write("old contents\n"), qint64(13));
        }
        const CsvTable table = withRows(rows);
        QVERIFY(csv::text(table).size() > 4096); // more than the free page
        const QString message = csv::write(table, path);
        QVERIFY2(message.startsWith(QStringLiteral("Could not save prices.csv: ")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("No space left on device")), qPrintable(message));
        QCOMPARE(readAll(path), QByteArrayLiteral("old contents\n"));
        QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("prices.csv")});

        // The same table fits once there is room: the failure was the disk's.
        QVERIFY(QFile::remove(path));
        const CsvTable fits = withRows(100);
        QCOMPARE(csv::write(fits, path), QString());
        QCOMPARE(readAll(path), csv::text(fits));
#endif
    }

    void exportToRefuses_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("message");
        QTest::newRow("section not offered") << "mid" << QUrl::fromLocalFile(QStringLiteral("/tmp/x/mid.csv"))
                                             << "Could not save mid.csv: this section has no data to export";
        QTest::newRow("not a local file") << "sip" << QUrl(QStringLiteral("https://example.net/sip.csv"))
                                          << "Could not save https://example.net/sip.csv: only files on this "
                                             "computer can be written";
        QTest::newRow("no file") << "sip" << QUrl() << "Could not save the file: no file was chosen";
    }

    void exportToRefuses()
    {
        QFETCH(QString, id);
        QFETCH(QUrl, url);
        QFETCH(QString, message);
        QCOMPARE(csv::exportTo({sample()}, id, url), message);
        if (url.isLocalFile())
            QVERIFY(!QFileInfo::exists(url.toLocalFile()));
    }

    // A file address as Qt's own dialog may hand it back: a file: URL, or the
    // URL's path alone (on Windows "/C:/…").
    void exportToTakesTheDialogsForms_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("file URL") << "url";
#ifdef Q_OS_WIN
        QTest::newRow("drive path") << "drive";
#else
        QTest::newRow("bare path") << "path";
#endif
    }
    void exportToTakesTheDialogsForms()
    {
        QFETCH(QString, form);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = QFileInfo(dir.filePath(QStringLiteral("sip.csv"))).absoluteFilePath();
        const QUrl url = form == "url" ? QUrl::fromLocalFile(path) : QUrl(QUrl::fromLocalFile(path).path());
        QCOMPARE(url.scheme().isEmpty(), form != "url");
        QCOMPARE(csv::exportTo({sample()}, QStringLiteral("sip"), url), QString());
        QVERIFY(readAll(path).startsWith("Settlement period,"));
    }
};

QTEST_GUILESS_MAIN(TestScreenCsvTable)
#include "tst_screen_csv_table.moc"
