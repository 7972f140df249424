#include "components/corvane_about_footer.h"
#include "corvane_theme.h"

#include <QDate>
#include <QTest>

using corvane::AboutFooterState;

class TestDesignKit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void versionLine_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("line");
        QTest::newRow("version and build") << "1.4.2"
                                           << "17" << QStringLiteral("Version 1.4.2  \u2022  Build 17");
        QTest::newRow("no build") << "1.4.2"
                                  << ""
                                  << "Version 1.4.2";
        QTest::newRow("no version") << ""
                                    << "17"
                                    << "";
    }
    void versionLine()
    {
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(QString, line);
        QCOMPARE(AboutFooterState::versionLine(version, build), line);
    }

    void footerLoadsVersionFromTheRegisteredSource()
    {
        AboutFooterState::setVersionSource([] { return corvane::VersionInfo{"2.0.1", "45"}; });
        AboutFooterState footer;
        QCOMPARE(footer.versionLine(), QStringLiteral("Version 2.0.1  \u2022  Build 45"));
        AboutFooterState::setVersionSource({});
    }

    void supportMailto()
    {
        const QUrl uri = AboutFooterState::supportMailto("support@corvane.invalid", "Wattmere");
        QCOMPARE(uri.toEncoded(), QByteArray("mailto:support@corvane.invalid?subject=Wattmere+%E2%80%94+Support"));
        QCOMPARE(uri.scheme(), QStringLiteral("mailto"));
        QCOMPARE(uri.path(), QStringLiteral("support@corvane.invalid"));
    }

    void emailSupportReportsTheLauncherOutcome()
    {
        QList<QUrl> opened;
        bool accept = false;
        AboutFooterState::setUrlOpener([&](const QUrl &url) {
            opened.append(url);
            return accept;
        });
        AboutFooterState footer;
        footer.setAppName("Wattmere");
        footer.setSupportEmail("help@corvane.invalid");
        QVERIFY(!footer.emailSupport());
        accept = true;
        QVERIFY(footer.emailSupport());
        QCOMPARE(opened.size(), 2);
        QVERIFY(opened.first().toEncoded().endsWith("?subject=Wattmere+%E2%80%94+Support"));
        AboutFooterState::setUrlOpener([](const QUrl &) { return false; });
    }

    void rightsLineUsesTheCurrentYear()
    {
        QCOMPARE(AboutFooterState::rightsLine(2027, "Corvane App Development"),
                 QStringLiteral("\u00A9 2027 Corvane App Development. All rights reserved."));
        AboutFooterState footer;
        footer.setCompanyName("Corvane App Development");
        QVERIFY(footer.rightsLine().contains(QString::number(QDate::currentDate().year())));
    }

    void darkThemeRoles()
    {
        corvane::CorvaneTheme theme;
        QCOMPARE(theme.colour("seed"), QColor::fromRgba(0xFF001A4D));
        QCOMPARE(theme.colour("cardBackground"), QColor::fromRgba(0xFF052156));
        // Generated roles of the dark scheme: light primary on a dark surface.
        QVERIFY(theme.colour("primary").lightness() > 150);
        QVERIFY(theme.colour("background").lightness() < 40);
        QCOMPARE(theme.property("titleSmall").toInt(), 14);
        // A role is found by name only among the colours.
        QVERIFY(!theme.colour("titleSmall").isValid());
        QVERIFY(!theme.colour("noSuchRole").isValid());
    }
};

QTEST_GUILESS_MAIN(TestDesignKit)
#include "tst_design_kit.moc"
