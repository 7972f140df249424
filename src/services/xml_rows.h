#pragma once

#include "models/xml_row.h"

#include <QList>
#include <QString>

namespace wattmere {

// The deepest a document's elements may nest (the root is level 1).
inline constexpr int kXmlRowsMaxDepth = 64;
// The most ROW elements open at one time (a ROW inside a ROW inside ... ).
inline constexpr int kXmlRowsMaxNestedRows = 8;

// The row builder of the Kestrane client. Parses an XML document (already
// decoded to text) and returns one XmlRow per element whose qualified name is
// exactly "ROW", at any depth, in document order (a ROW inside a ROW counts too;
// "Row", "row" and "x:ROW" do not). For each direct child element of a row, in
// order, the key is the child's local name (the part after a "prefix:") and the
// value its inner text: every text and CDATA node beneath it concatenated, with
// leading and trailing white space removed. Attributes, comments and other
// non-element children are ignored.
//
// Bounds: elements nested deeper than kXmlRowsMaxDepth levels, or more than
// kXmlRowsMaxNestedRows ROW elements open inside one another, make the document
// malformed; so does any document type declaration (<!DOCTYPE ...>), so no
// entity it could declare is ever expanded or fetched. Within these bounds the
// time and memory taken grow linearly with the document: each text is copied
// into at most kXmlRowsMaxNestedRows values.
//
// On malformed XML returns an empty list and sets *error to the parser's message
// with its line and column.
QList<XmlRow> parseXmlRows(const QString &document, QString *error);

} // namespace wattmere
