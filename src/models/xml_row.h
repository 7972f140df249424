#pragma once

#include <QHash>
#include <QString>

namespace wattmere {

// One row of a Kestrane XML table: the local name of each direct child element
// of a ROW element -> that child's inner text (all text and CDATA beneath it,
// trimmed). A later child of the same name replaces an earlier one. Built by
// parseXmlRows (services/xml_rows.h).
using XmlRow = QHash<QString, QString>;

} // namespace wattmere
