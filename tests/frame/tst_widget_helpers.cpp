#include "widgets/fuel_colour.h"
#include "widgets/line_sample.h"

#include <QTest>

using namespace wattmere;

using Segments = QList<QPair<qreal, qreal>>;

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
};

QTEST_GUILESS_MAIN(TestWidgetHelpers)
#include "tst_widget_helpers.moc"
