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
#include <QVariantMap>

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

QString field(const QString &value)
{
    const bool quoted = value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('"'))
        || value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n'));
    if (!quoted)
        return value;
    QString escaped = value;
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
    QString name = QStringLiteral("wattmere-") + screen + QLatin1Char('-') + id;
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
    if (!file.open(QIODevice::WriteOnly))
        return failure(fileName, file.errorString());
    const QByteArray bytes = text(table);
    if (file.write(bytes) != bytes.size()) {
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

QVariantList exportList(const QList<CsvTable> &tables)
{
    QVariantList out;
    for (const CsvTable &table : tables) {
        const QUrl file = suggestedUrl(table.fileName);
        out.append(
            QVariantMap{{QStringLiteral("id"), table.id},
                        {QStringLiteral("title"), table.title},
                        {QStringLiteral("fileName"), table.fileName},
                        {QStringLiteral("text"), menuText(table)},
                        {QStringLiteral("fileUrl"), file},
                        {QStringLiteral("folderUrl"), file.adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash)}});
    }
    return out;
}

QString exportTo(const QList<CsvTable> &tables, const QString &id, const QUrl &file)
{
    if (file.isEmpty())
        return write({}, QString());
    const QString path = file.isLocalFile() ? file.toLocalFile() : (file.scheme().isEmpty() ? file.path() : QString());
    if (path.isEmpty())
        return failure(file.toDisplayString(), QStringLiteral("only files on this computer can be written"));
    for (const CsvTable &table : tables) {
        if (table.id == id)
            return write(table, path);
    }
    return failure(QFileInfo(path).fileName(), QStringLiteral("this section has no data to export"));
}

} // namespace wattmere::csv
