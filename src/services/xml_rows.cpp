#include "services/xml_rows.h"

#include <QXmlStreamReader>

#include <vector>

namespace wattmere {
namespace {

struct OpenRow
{
    qsizetype index = 0;     // position in the output
    qsizetype depth = 0;     // element depth of the ROW element
    QString childKey;        // the direct child being read, if childOpen
    QString childText;
    bool childOpen = false;
};

QStringView localName(QStringView qualifiedName)
{
    const qsizetype colon = qualifiedName.indexOf(u':');
    return colon > 0 ? qualifiedName.mid(colon + 1) : qualifiedName;
}

// The key texts of a document: every row has the same few, so each row's keys
// share one copy of each text.
class KeyTexts
{
public:
    QString text(QStringView name)
    {
        for (const QString &key : m_keys) {
            if (key == name)
                return key;
        }
        m_keys.push_back(name.toString());
        return m_keys.back();
    }

private:
    std::vector<QString> m_keys;
};

} // namespace

QList<XmlRow> parseXmlRows(const QString &document, QString *error)
{
    QList<XmlRow> rows;
    std::vector<OpenRow> open;
    QXmlStreamReader reader(document);
    KeyTexts keys;
    // Names are taken as written; prefixes need no declaration.
    reader.setNamespaceProcessing(false);
    qsizetype depth = 0;

    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            ++depth;
            const QStringView name = reader.qualifiedName();
            if (!open.empty() && !open.back().childOpen && depth == open.back().depth + 1) {
                OpenRow &row = open.back();
                row.childOpen = true;
                row.childKey = keys.text(localName(name));
                row.childText.clear();
            }
            if (name == u"ROW") {
                OpenRow row;
                row.index = rows.size();
                row.depth = depth;
                rows.append(XmlRow());
                open.push_back(std::move(row));
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.empty() && open.back().depth == depth)
                open.pop_back();
            // The element may also be a direct child of an enclosing row (a ROW
            // inside a ROW is both).
            for (OpenRow &row : open) {
                if (row.childOpen && depth == row.depth + 1) {
                    rows[row.index].insert(row.childKey, std::move(row.childText).trimmed());
                    row.childOpen = false;
                    row.childText.clear();
                }
            }
            --depth;
            break;
        case QXmlStreamReader::Characters: {
            const QStringView text = reader.text();
            for (OpenRow &row : open) {
                if (row.childOpen)
                    row.childText += text;
            }
            break;
        }
        default:
            break;
        }
    }
    if (reader.hasError()) {
        if (error)
            *error = QStringLiteral("XML error at line %1, column %2: %3")
                         .arg(reader.lineNumber())
                         .arg(reader.columnNumber())
                         .arg(reader.errorString());
        return {};
    }
    return rows;
}

} // namespace wattmere
