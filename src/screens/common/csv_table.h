#pragma once

// The values behind one chart or table of a screen, as a CSV file: a header
// with units ("Wind (MW)", "Price (£/MWh)"), one line per row.
//
// The text is RFC 4180: UTF-8, "\r\n" after every line, a field quoted (and
// its quotes doubled) when it holds a comma, a quote, CR or LF; a text that
// would start a spreadsheet formula is neutralised (see field()). Numbers are
// written as the values are held — the shortest text that reads back as the
// same double, '.' as decimal point, no grouping, no exponent — and a missing
// value is an empty field. Times are UTC ISO 8601 with 'Z'
// ("2026-12-15T10:30:00Z"); dates "yyyy-MM-dd".
//
// Each screen's state builds its tables (csvTables(), in its *_export.cpp)
// for the sections it shows with data, and offers them to the view through
// exportList() and exportTo().

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace wattmere {

struct CsvTable
{
    QString id;       // the section's key within its screen ("sip")
    QString title;    // the section as the menu names it
    QString fileName; // suggested file name ("wattmere-prices-sip-2026-12-15.csv")
    QStringList header;
    QList<QStringList> rows;
};

// One entry of the export menu: the table's id (`sectionId`: QML keeps `id`
// for itself), title and suggested file name, the menu's text, and where the save dialog starts (the suggested
// file and its folder).
struct ExportEntry
{
    Q_GADGET
    Q_PROPERTY(QString sectionId MEMBER sectionId)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString fileName MEMBER fileName)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QUrl fileUrl MEMBER fileUrl)
    Q_PROPERTY(QUrl folderUrl MEMBER folderUrl)

public:
    QString sectionId; // the table's id
    QString title;
    QString fileName;
    QString text;
    QUrl fileUrl;
    QUrl folderUrl;

    bool operator==(const ExportEntry &) const = default;
};

namespace csv {

// One field: quoted when it holds a comma, a quote, CR or LF. A text that
// starts with "=", "+", "-", "@", a tab or CR, and is not a plain number, gets
// a leading apostrophe first, so that a spreadsheet shows it as text and never
// runs it as a formula (the OWASP rule for CSV injection); "-312.5" stays a
// number.
QString field(const QString &value);
// The whole file: header and rows, each line ended by "\r\n", as UTF-8.
QByteArray text(const CsvTable &table);

// A number as held (see above); "" for NaN or infinity.
QString number(double value);
// "" for no value.
QString number(std::optional<double> value);
// "2026-12-15T10:30:00Z"; "" for an invalid time.
QString time(const QDateTime &value);
// "2026-12-15"; "" for an invalid date.
QString date(QDate value);

// The settlement day and period that hold a UTC instant: the day is the
// Europe/London date, period 1 starts at its midnight, each period is half an
// hour (an instant inside a period gives that period). An invalid instant
// gives an empty date and period 0.
struct Settlement
{
    QString date;
    qint64 period = 0;
};
Settlement settlementOf(const QDateTime &utc);

// "wattmere-{screen}-{id}-{yyyy-MM-dd}.csv" ("wattmere-{screen}-{id}.csv"
// for an invalid day). An id that begins with the screen's word does not
// repeat it: ("wind", "wind-forecast") gives "wattmere-wind-forecast-…".
QString suggestedFileName(const QString &screen, const QString &id, QDate day);

// Writes the table to `path` through a temporary file that replaces `path`
// only once everything is written, so a failure leaves no partial file and
// keeps a file that was there. "" on success, otherwise "Could not save
// {file name}: {reason}".
QString write(const CsvTable &table, const QString &path);

// The menu text of a table: "Export {title} as CSV…".
QString menuText(const CsvTable &table);
// Where the save dialog starts: the suggested file name in the user's
// documents folder (the home folder when there is none).
QUrl suggestedUrl(const QString &fileName);
// What the export menu lists, one entry per table in order: its id, title
// and file name, text (menuText), fileUrl (suggestedUrl) and folderUrl (its
// folder).
QList<ExportEntry> exportList(const QList<CsvTable> &tables);
// Writes the table `id` of `tables` to the local file `file`; "" on success,
// otherwise the message to show (also for an id that is not offered, or a URL
// that is not a local file).
QString exportTo(const QList<CsvTable> &tables, const QString &id, const QUrl &file);

} // namespace csv

} // namespace wattmere
