#include "widgets/fuel_colour.h"
#include "widgets/line_sample.h"
#include "widgets/row_list.h"

#include <QColor>
#include <QSignalSpy>
#include <QTest>

using namespace wattmere;

using Segments = QList<QPair<qreal, qreal>>;

namespace {

// A row type as a screen declares one: stored and computed properties.
struct ShareRow
{
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString share READ shareText)
    Q_PROPERTY(QColor colour READ shownColour)

public:
    QString name;
    int percent = 0;
    QRgb colour = 0;

    QString shareText() const { return QString::number(percent) + QLatin1Char('%'); }
    QColor shownColour() const { return QColor::fromRgba(colour); }
    friend bool operator==(const ShareRow &, const ShareRow &) = default;
};

using ShareRows = QList<ShareRow>;

const ShareRows kTwoRows{{QStringLiteral("WIND"), 40, 0xFF34D399}, {QStringLiteral("CCGT"), 35, 0xFFFF8C42}};

} // namespace

class TestWidgetHelpers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void colourForType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QRgb>("colour");
        QTest::newRow("upper") << "WIND" << QRgb(0xFF34D399);
        QTest::newRow("mixed case") << "Wind" << QRgb(0xFF34D399);
        QTest::newRow("lower case") << "wind" << QRgb(0xFF34D399);
        QTest::newRow("interconnector") << "intnem" << QRgb(0xFF8B5CF6);
        QTest::newRow("grouping key") << "GAS" << QRgb(0xFFFF8C42);
        QTest::newRow("unknown code") << "SOLAR" << QRgb(0xFF9CA3AF);
        QTest::newRow("empty") << "" << QRgb(0xFF9CA3AF);
    }
    void colourForType()
    {
        QFETCH(QString, type);
        QFETCH(QRgb, colour);
        QCOMPARE(FuelColour::forTypeRgb(type), colour);
        QCOMPARE(FuelColour().forType(type), QColor::fromRgba(colour));
    }

    void labelFor_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("label");
        QTest::newRow("lower-case code with a name") << "ccgt"
                                                     << "CCGT (Gas)";
        QTest::newRow("pumped storage") << "PS"
                                        << "Pumped Storage";
        QTest::newRow("interconnector keeps its code") << "INTNSL"
                                                       << "INTNSL";
        QTest::newRow("unknown code keeps its case") << "Solar"
                                                     << "Solar";
        QTest::newRow("grouping key") << "INTERCONNECT"
                                      << "Interconnectors";
    }
    void labelFor()
    {
        QFETCH(QString, type);
        QFETCH(QString, label);
        QCOMPARE(FuelColour::labelForType(type), label);
    }

    void normalise_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("simplify");
        QTest::addColumn<QString>("key");
        QTest::newRow("lower-case interconnector folds") << "intfr" << true << "INTERCONNECT";
        QTest::newRow("unknown INT code folds") << "INTXYZ" << true << "INTERCONNECT";
        QTest::newRow("ocgt folds into gas") << "ocgt" << true << "GAS";
        QTest::newRow("CCGT folds into gas") << "CCGT" << true << "GAS";
        QTest::newRow("other codes keep their case") << "wind" << true << "wind";
        QTest::newRow("no simplify keeps interconnector") << "INTFR" << false << "INTFR";
        QTest::newRow("no simplify keeps gas type") << "ccgt" << false << "ccgt";
    }
    void normalise()
    {
        QFETCH(QString, type);
        QFETCH(bool, simplify);
        QFETCH(QString, key);
        QCOMPARE(FuelColour::normalise(type, simplify), key);
    }

    void lineSampleSegments_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<bool>("dashed");
        QTest::addColumn<Segments>("segments");
        QTest::newRow("24 wide dashed") << 24.0 << true << Segments{{0, 5}, {8, 13}, {16, 21}};
        QTest::newRow("22 wide dashed") << 22.0 << true << Segments{{0, 5}, {8, 13}, {16, 21}};
        QTest::newRow("20 wide dashed, last cut") << 20.0 << true << Segments{{0, 5}, {8, 13}, {16, 20}};
        QTest::newRow("solid") << 24.0 << false << Segments{{0, 24}};
        QTest::newRow("no width") << 0.0 << true << Segments{};
    }
    void lineSampleSegments()
    {
        QFETCH(qreal, width);
        QFETCH(bool, dashed);
        QFETCH(Segments, segments);
        QCOMPARE(LineSample::segments(width, dashed), segments);
    }

    // One role per property of the row type, named after it, in order; each
    // reads that property of the row, stored or computed.
    void rowListRoles()
    {
        RowList<ShareRow> rows;
        rows.setRows(kTwoRows);
        QCOMPARE(rows.roleNames(),
                 (QHash<int, QByteArray>{{Qt::UserRole + 1, "name"},
                                         {Qt::UserRole + 2, "share"},
                                         {Qt::UserRole + 3, "colour"}}));
        QCOMPARE(rows.rowCount(), 2);
        QCOMPARE(rows.count(), 2);
        const QModelIndex second = rows.index(1, 0);
        QCOMPARE(rows.data(second, Qt::UserRole + 1), QVariant(QStringLiteral("CCGT")));
        QCOMPARE(rows.data(second, Qt::UserRole + 2), QVariant(QStringLiteral("35%")));
        QCOMPARE(rows.data(second, Qt::UserRole + 3), QVariant(QColor::fromRgba(0xFFFF8C42)));
        QCOMPARE(rows.data(rows.index(0, 0), Qt::UserRole + 1), QVariant(QStringLiteral("WIND")));
        // Nothing outside the rows and the roles.
        QVERIFY(!rows.data(second, Qt::UserRole + 4).isValid());
        QVERIFY(!rows.data(second, Qt::DisplayRole).isValid());
        QVERIFY(!rows.data(rows.index(2, 0), Qt::UserRole + 1).isValid());
        QVERIFY(!rows.data(QModelIndex(), Qt::UserRole + 1).isValid());
        QCOMPARE(rows.rowCount(second), 0);
    }

    void rowListReplacesRows_data()
    {
        QTest::addColumn<ShareRows>("before");
        QTest::addColumn<ShareRows>("after");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<bool>("countChanges");
        ShareRows changed = kTwoRows;
        changed[1].percent = 36;
        QTest::newRow("first rows") << ShareRows{} << kTwoRows << true << true;
        QTest::newRow("the same rows") << kTwoRows << kTwoRows << false << false;
        QTest::newRow("one value differs") << kTwoRows << changed << true << false;
        QTest::newRow("fewer rows") << kTwoRows << kTwoRows.mid(1) << true << true;
        QTest::newRow("no rows left") << kTwoRows << ShareRows{} << true << true;
        QTest::newRow("still none") << ShareRows{} << ShareRows{} << false << false;
    }
    void rowListReplacesRows()
    {
        QFETCH(ShareRows, before);
        QFETCH(ShareRows, after);
        QFETCH(bool, reset);
        QFETCH(bool, countChanges);
        RowList<ShareRow> rows;
        rows.setRows(before);
        QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
        QSignalSpy counts(&rows, &RowModel::countChanged);
        rows.setRows(after);
        QCOMPARE(rows.rows(), after);
        QCOMPARE(rows.rowCount(), after.size());
        QCOMPARE(resets.size(), reset ? 1 : 0);
        QCOMPARE(counts.size(), countChanges ? 1 : 0);
    }

    // Rows as many as before change in place, each differing row reported
    // once; another number of rows replaces them as setRows does.
    void rowListUpdatesRowsInPlace_data()
    {
        QTest::addColumn<ShareRows>("before");
        QTest::addColumn<ShareRows>("after");
        QTest::addColumn<QList<int>>("changedRows");
        QTest::addColumn<bool>("reset");
        ShareRows second = kTwoRows;
        second[1].percent = 36;
        ShareRows both = second;
        both[0].name = QStringLiteral("SOLAR");
        QTest::newRow("the same rows") << kTwoRows << kTwoRows << QList<int>{} << false;
        QTest::newRow("the second differs") << kTwoRows << second << QList<int>{1} << false;
        QTest::newRow("both differ") << kTwoRows << both << QList<int>{0, 1} << false;
        QTest::newRow("fewer rows") << kTwoRows << kTwoRows.mid(1) << QList<int>{} << true;
        QTest::newRow("first rows") << ShareRows{} << kTwoRows << QList<int>{} << true;
    }
    void rowListUpdatesRowsInPlace()
    {
        QFETCH(ShareRows, before);
        QFETCH(ShareRows, after);
        QFETCH(QList<int>, changedRows);
        QFETCH(bool, reset);
        RowList<ShareRow> rows;
        rows.setRows(before);
        QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&rows, &QAbstractItemModel::dataChanged);
        rows.updateRows(after);
        QCOMPARE(rows.rows(), after);
        QCOMPARE(resets.size(), reset ? 1 : 0);
        QList<int> reported;
        for (const QList<QVariant> &change : std::as_const(changes)) {
            const auto first = change.at(0).value<QModelIndex>();
            QCOMPARE(change.at(1).value<QModelIndex>(), first);
            reported.append(first.row());
        }
        QCOMPARE(reported, changedRows);
        if (!changedRows.isEmpty())
            QCOMPARE(rows.data(rows.index(changedRows.last(), 0), Qt::UserRole + 2),
                     QVariant(after.at(changedRows.last()).shareText()));
    }
};

QTEST_GUILESS_MAIN(TestWidgetHelpers)
#include "tst_widget_helpers.moc"
