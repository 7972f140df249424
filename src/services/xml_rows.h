#pragma once

#include "models/xml_row.h"

#include <QList>
#include <QString>

namespace wattmere {

// The row builder of the Kestrane client. Parses an XML document (already
// decoded to text) and returns one XmlRow per element whose qualified name is
// exactly "ROW", at any depth, in document order (a ROW inside a ROW counts too;
// "Row", "row" and "x:ROW" do not). For each direct child element of a row, in
// order, the key is the child's local name (the part after a "prefix:") and the
// value its inner text: every text and CDATA node beneath it concatenated, with
// leading and trailing white space removed. Attributes, comments and other
// non-element children are ignored.
//
// On malformed XML returns an empty list and sets *error to the parser's message
// with its line and column.
QList<XmlRow> parseXmlRows(const QString &document, QString *error);

} // namespace wattmere
