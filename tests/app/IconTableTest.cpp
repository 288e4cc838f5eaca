#include "components/IconTable.h"

#include "support/QtTestMain.h"

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QToolButton>
#include <map>

using namespace korvane;

namespace {

/// The colour that most opaque pixels of the icon have.
QColor mainInk(const QIcon& icon, QIcon::Mode mode)
{
    const QImage image = icon.pixmap(QSize(32, 32), mode).toImage();
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 255) {
                ++counts[pixel];
            }
        }
    }
    if (counts.empty()) {
        return {};
    }
    return QColor::fromRgb(std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                               return a.second < b.second;
                           })->first);
}

} // namespace

class IconTableTest : public QObject
{
    Q_OBJECT

private slots:

    void everyKnownSymbolHasItsBundledPicture()
    {
        for (const auto* symbol : {"chart.bar.fill", "magnifyingglass", "bell.fill", "lock.open.fill", "folder", "cart",
                                   "star", "xmark.circle.fill"}) {
            QVERIFY2(IconTable::contains(symbol), symbol);
            QVERIFY2(QFile::exists(IconTable::resourcePath(symbol)), symbol);
        }
        QVERIFY(!IconTable::contains("no.such.symbol"));
        QVERIFY(IconTable::resourcePath("no.such.symbol").isEmpty());
        // An unknown name still shows something rather than a gap.
        QVERIFY(mainInk(iconForSymbol("no.such.symbol"), QIcon::Normal).isValid());
    }

    void iconsAreDrawnInThePalettesColours_data()
    {
        QTest::addColumn<QByteArray>("symbol");
        QTest::newRow("plain") << QByteArray("folder.fill");
        QTest::newRow("with a cut-out") << QByteArray("xmark.circle.fill");
    }

    void iconsAreDrawnInThePalettesColours()
    {
        QFETCH(QByteArray, symbol);
        const QPalette palette = QApplication::palette();
        const QIcon icon = iconForSymbol(symbol.toStdString());
        QCOMPARE(mainInk(icon, QIcon::Normal), palette.color(QPalette::Active, QPalette::Text));
        QCOMPARE(mainInk(icon, QIcon::Selected), palette.color(QPalette::Active, QPalette::HighlightedText));

        // A palette changed later recolours icons made before.
        QPalette dark = palette;
        dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
        QApplication::setPalette(dark);
        QCOMPARE(mainInk(icon, QIcon::Normal), QColor(0xee, 0xee, 0xee));
        QApplication::setPalette(palette);
    }

    // A tool button squeezed less tall than its padding, as a page draws it until its layout runs,
    // asks for its icon at no size: it draws without painting on a pixmap of nothing.
    void aSqueezedButtonDrawsItsIconAtNoSize()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        QToolButton button;
        button.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button.setIcon(iconForSymbol("safari"));
        button.setText(QStringLiteral("Developer Website"));
        button.resize(button.sizeHint().width(), 1);
        QCOMPARE(button.grab().height(), 1);
        QVERIFY(iconForSymbol("safari").pixmap(QSize(16, 0)).isNull());
    }
};

KORVANE_QTEST_MAIN(IconTableTest)
#include "IconTableTest.moc"
