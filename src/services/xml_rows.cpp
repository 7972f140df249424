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
    qsizetype textStart = 0; // where the child's text starts in the text read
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
    // The open rows, outermost first: their depths increase strictly.
    std::vector<OpenRow> open;
    QXmlStreamReader reader(document);
    KeyTexts keys;
    // Names are taken as written; prefixes need no declaration.
    reader.setNamespaceProcessing(false);
    qsizetype depth = 0;
    // The text read since the outermost open child began; each open child's
    // text is the part from its textStart on (the children open at one time
    // lie inside one another).
    QString text;
    qsizetype openChildren = 0;

    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            reader.raiseError(QStringLiteral("document type declarations are not accepted"));
            break;
        case QXmlStreamReader::StartElement: {
            if (++depth > kXmlRowsMaxDepth) {
                reader.raiseError(QStringLiteral("elements nested deeper than %1 levels").arg(kXmlRowsMaxDepth));
                break;
            }
            const QStringView name = reader.qualifiedName();
            if (!open.empty() && !open.back().childOpen && depth == open.back().depth + 1) {
                OpenRow &row = open.back();
                row.childOpen = true;
                row.childKey = keys.text(localName(name));
                row.textStart = text.size();
                ++openChildren;
            }
            if (name == u"ROW") {
                if (open.size() >= size_t(kXmlRowsMaxNestedRows)) {
                    reader.raiseError(QStringLiteral("more than %1 ROW elements nested").arg(kXmlRowsMaxNestedRows));
                    break;
                }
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
            // The element may also be a direct child of the enclosing row (a ROW
            // inside a ROW is both); no other open row can be its parent.
            if (!open.empty() && open.back().childOpen && depth == open.back().depth + 1) {
                OpenRow &row = open.back();
                rows[row.index].insert(row.childKey, QStringView(text).mid(row.textStart).trimmed().toString());
                row.childOpen = false;
                if (--openChildren == 0)
                    text.clear();
            }
            --depth;
            break;
        case QXmlStreamReader::Characters:
            if (openChildren > 0)
                text += reader.text();
            break;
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
