// The theme's colours meet their contrast: text at 4.5:1 against what it stands on, key faces and
// other controls at 3:1 against the page (WCAG 2 relative luminance), computed from Theme.qml.
#include <QColor>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>
#include <QtQml/qqmlextensionplugin.h>
#include <cmath>

// Refers to the statically linked plugin so that the linker keeps it; otherwise the import of
// KelvaroToolkit in initTestCase could find no module.
Q_IMPORT_QML_PLUGIN(KelvaroToolkitPlugin)

namespace {

// Turns an sRGB component from 0 to 1 into linear light: a straight line near black, a power curve
// above it. For example 0x77 / 255 = 0.467 becomes about 0.184.
double channel(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white gives 1. Alpha is ignored.
double luminance(const QColor &c)
{
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The lighter colour goes on top whichever way round the two are passed, so the result runs from 1
// for equal colours to 1.05 / 0.05 = 21. The added 0.05 also keeps the divisor above zero for
// black.
double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

class TestTheme : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void luminanceOfKnownColours();
    void contrast_data();
    void contrast();

private:
    // Declared before m_holder, so the object created in the engine is destroyed before the engine
    // is.
    QQmlEngine m_engine;
    std::unique_ptr<QObject> m_holder;
    // Borrowed from the holder's property and not deleted here.
    QObject *m_theme = nullptr;
};

void TestTheme::initTestCase()
{
    // Has to be set before the component below is compiled, as that is when its imports are
    // resolved.
    m_engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&m_engine);
    // Theme is reached by way of a small object with a property that refers to it, so the test
    // reads the same values as the screens do.
    component.setData("import QtQuick\nimport KelvaroToolkit\nQtObject { readonly property var theme: Theme }", QUrl());
    m_holder.reset(component.create());
    // create returns null when an import or the text fails, and errorString then names the cause.
    QVERIFY2(m_holder, qPrintable(component.errorString()));
    m_theme = m_holder->property("theme").value<QObject *>();
    QVERIFY(m_theme);
}

// The formula itself, on the pairs every contrast checker agrees on.
void TestTheme::luminanceOfKnownColours()
{
    QCOMPARE(contrastRatio(QColor(Qt::white), QColor(Qt::black)), 21.0);
    // 1.05 / (0.184 + 0.05) is about 4.48, just short of the 4.5 asked for text, so a small slip
    // in the curve would show here.
    QVERIFY(std::abs(contrastRatio(QColor("#777777"), QColor(Qt::white)) - 4.48) < 0.01);
    QVERIFY(std::abs(contrastRatio(QColor("#0a84ff"), QColor(Qt::white)) - 3.65) < 0.01);
}

// Colours are given by property name, so a misspelt one is not noticed by the compiler but by the
// validity check in contrast().
void TestTheme::contrast_data()
{
    QTest::addColumn<QString>("front");
    QTest::addColumn<QString>("back");
    QTest::addColumn<double>("minimum");
    const double text = 4.5, control = 3.0;
    QTest::newRow("text on page") << "text" << "background" << text;
    QTest::newRow("text on rows") << "text" << "surface" << text;
    QTest::newRow("secondary text on page") << "secondaryText" << "background" << text;
    QTest::newRow("secondary text on rows") << "secondaryText" << "surface" << text;
    QTest::newRow("secondary text on header band") << "secondaryText" << "headerBackground" << text;
    QTest::newRow("placeholder in fields") << "placeholderText" << "surface" << text;
    QTest::newRow("accent text on rows") << "accent" << "surface" << text;
    QTest::newRow("selected row text") << "highlightedText" << "highlight" << text;
    QTest::newRow("white on OK and Save") << "keyGlyph" << "accent" << text;
    QTest::newRow("white on Delete") << "highlightedText" << "destructive" << text;
    QTest::newRow("bar title") << "barText" << "bar" << text;
    QTest::newRow("bar secondary (tabs)") << "barSecondary" << "bar" << text;
    QTest::newRow("selected tab") << "barAccent" << "bar" << text;
    QTest::newRow("key glyph on key") << "keyGlyph" << "keyFace" << text;
    QTest::newRow("key glyph on pressed key") << "keyGlyph" << "keyFacePressed" << text;
    QTest::newRow("tile caption on key") << "onKeySecondary" << "keyFace" << text;
    QTest::newRow("key face on page") << "keyFace" << "background" << control;
    QTest::newRow("key face on pad") << "keyFace" << "pad" << control;
    QTest::newRow("OK key on pad") << "accent" << "pad" << control;
    QTest::newRow("red key on page") << "keyRed" << "background" << control;
    QTest::newRow("green key on page") << "keyGreen" << "background" << control;
    QTest::newRow("blue key on page") << "keyBlue" << "background" << control;
    QTest::newRow("yellow key's rim on page") << "keyRim" << "background" << control;
    QTest::newRow("focus ring on page") << "focusRing" << "background" << control;
    QTest::newRow("focus ring on bar") << "focusRing" << "bar" << control;
}

void TestTheme::contrast()
{
    QFETCH(QString, front);
    QFETCH(QString, back);
    QFETCH(double, minimum);
    // An unknown property yields an invalid colour, whose components read as black. Without the
    // check below it could pass with a high ratio.
    const QColor f = m_theme->property(front.toLatin1()).value<QColor>();
    const QColor b = m_theme->property(back.toLatin1()).value<QColor>();
    QVERIFY2(f.isValid() && b.isValid(), "no such colour in the theme");
    const double ratio = contrastRatio(f, b);
    qInfo("%s on %s: %.2f:1", qPrintable(front), qPrintable(back), ratio);
    // The unrounded ratio is compared, so 4.496 fails although the message would print it as 4.50.
    QVERIFY2(ratio >= minimum, qPrintable(QStringLiteral("%1:1 is below %2:1").arg(ratio, 0, 'f', 2).arg(minimum)));
}

QTEST_MAIN(TestTheme)

#include "tst_theme.moc"
