// CSV text, number and time fields, and writing a table safely (see
// csv_table.h).
#include "csv_table.h"

#include "clock.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimeZone>

#include <cmath>

namespace wattmere::csv {

namespace {

QString failure(const QString &fileName, const QString &reason)
{
    return QStringLiteral("Could not save %1: %2").arg(fileName, reason);
}

void appendLine(QString &out, const QStringList &fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        out += field(fields.at(i));
    }
    out += QStringLiteral("\r\n");
}

} // namespace

// A number as number() writes it: an optional "-", digits, and an optional
// "." with digits.
static bool isPlainNumber(const QString &value)
{
    qsizetype i = value.startsWith(QLatin1Char('-')) ? 1 : 0;
    const qsizetype digitsFrom = i;
    while (i < value.size() && value.at(i).isDigit() && value.at(i).unicode() < 128)
        ++i;
    if (i == digitsFrom)
        return false;
    if (i == value.size())
        return true;
    if (value.at(i) != QLatin1Char('.'))
        return false;
    const qsizetype fractionFrom = ++i;
    while (i < value.size() && value.at(i).isDigit() && value.at(i).unicode() < 128)
        ++i;
    return i > fractionFrom && i == value.size();
}

static bool startsLikeFormula(const QString &value)
{
    if (value.isEmpty())
        return false;
    const QChar first = value.front();
    return first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-')
        || first == QLatin1Char('@') || first == QLatin1Char('\t') || first == QLatin1Char('\r');
}

QString field(const QString &value)
{
    // A text a spreadsheet would run as a formula is read as text instead
    // (a leading apostrophe); a number such as "-312.5" stays a number.
    QString cell = value;
    if (startsLikeFormula(cell) && !isPlainNumber(cell))
        cell.prepend(QLatin1Char('\''));
    const bool quoted = cell.contains(QLatin1Char(',')) || cell.contains(QLatin1Char('"'))
        || cell.contains(QLatin1Char('\r')) || cell.contains(QLatin1Char('\n'));
    if (!quoted)
        return cell;
    QString escaped = cell;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QByteArray text(const CsvTable &table)
{
    QString out;
    appendLine(out, table.header);
    for (const QStringList &row : table.rows)
        appendLine(out, row);
    return out.toUtf8();
}

QString number(double value)
{
    if (!std::isfinite(value))
        return {};
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

QString number(std::optional<double> value)
{
    return value ? number(*value) : QString();
}

QString time(const QDateTime &value)
{
    return value.isValid() ? value.toUTC().toString(Qt::ISODate) : QString();
}

QString date(QDate value)
{
    return value.isValid() ? value.toString(Qt::ISODate) : QString();
}

Settlement settlementOf(const QDateTime &utc)
{
    if (!utc.isValid())
        return {};
    static const QTimeZone london("Europe/London");
    const QDate day = utc.toTimeZone(london).date();
    const QDateTime first = clock::settlementPeriodStart(day, 1);
    if (!first.isValid())
        return {};
    return {date(day), first.secsTo(utc) / 1800 + 1};
}

QString suggestedFileName(const QString &screen, const QString &id, QDate day)
{
    // "demand" + "demand-forecast" gives "wattmere-demand-forecast", not
    // "wattmere-demand-demand-forecast".
    const QString prefix = screen + QLatin1Char('-');
    const QString section = id == screen ? QString() : id.startsWith(prefix) ? id.mid(prefix.size()) : id;
    QString name = QStringLiteral("wattmere-") + screen;
    if (!section.isEmpty())
        name += QLatin1Char('-') + section;
    if (day.isValid())
        name += QLatin1Char('-') + date(day);
    return name + QStringLiteral(".csv");
}

QString write(const CsvTable &table, const QString &path)
{
    if (path.isEmpty())
        return failure(QStringLiteral("the file"), QStringLiteral("no file was chosen"));
    const QString fileName = QFileInfo(path).fileName().isEmpty() ? path : QFileInfo(path).fileName();
    QSaveFile file(path);
    // Unbuffered: every write reaches the file system at once, so a full disk
    // fails the write itself. (A buffered QSaveFile flushes only when
    // committing, and Qt then replaces the old file even when that flush
    // failed.)
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failure(fileName, file.errorString());
    const QByteArray bytes = text(table);
    // A short write is tried again with the rest, which then fails with the
    // reason (a full disk reports itself only on the write that finds no room).
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            break;
        written += n;
    }
    if (written != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return failure(fileName, reason);
    }
    if (!file.commit())
        return failure(fileName, file.errorString());
    return {};
}

QString menuText(const CsvTable &table)
{
    return QStringLiteral("Export %1 as CSV\u2026").arg(table.title);
}

QUrl suggestedUrl(const QString &fileName)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QUrl::fromLocalFile(QDir(folder).filePath(fileName));
}

QList<ExportEntry> exportList(const QList<CsvTable> &tables)
{
    QList<ExportEntry> out;
    out.reserve(tables.size());
    for (const CsvTable &table : tables) {
        const QUrl file = suggestedUrl(table.fileName);
        out.append({.sectionId = table.id,
                    .title = table.title,
                    .fileName = table.fileName,
                    .text = menuText(table),
                    .fileUrl = file,
                    .folderUrl = file.adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash)});
    }
    return out;
}

QString exportTo(const QList<CsvTable> &tables, const QString &id, const QUrl &file)
{
    if (file.isEmpty())
        return write({}, QString());
    QString path = file.isLocalFile() ? file.toLocalFile() : (file.scheme().isEmpty() ? file.path() : QString());
#ifdef Q_OS_WIN
    // Qt's own dialog hands a file back as the path of its file: address,
    // without the scheme: "/C:/Users/…/prices.csv".
    if (file.scheme().isEmpty() && path.size() > 3 && path.at(0) == u'/' && path.at(1).isLetter() && path.at(2) == u':')
        path.remove(0, 1);
#endif
    if (path.isEmpty())
        return failure(file.toDisplayString(), QStringLiteral("only files on this computer can be written"));
    for (const CsvTable &table : tables) {
        if (table.id == id)
            return write(table, path);
    }
    return failure(QFileInfo(path).fileName(), QStringLiteral("this section has no data to export"));
}

} // namespace wattmere::csv
