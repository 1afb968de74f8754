// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "WindowFixture.h"
#include "typeset/QuestionBand.h"
#include "widgets/Label.h"
#include "widgets/QuestionBand.h"
#include "widgets/ScreenFit.h"

#include <QTest>

namespace {

// The block as the bank holds it alone, in UTF-8, so that a start shows it.
QByteArray bankOf(const QStringList &block)
{
    return "\xEF\xBB\xBF" + (block.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

} // namespace

// A band made apart from the student's window, as the bank editor previews a block in, draws
// a block exactly as the window's band does.
class TestBand : public QObject, private WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QVERIFY(openWindow()); }

    void cleanup() { QVERIFY(closeWindow()); }

    void previewDrawsAsTheWindow_data()
    {
        QTest::addColumn<QStringList>("block");
        QTest::addColumn<QString>("fit"); // "lines", "wraps" or "taller"
        const QString a = QStringLiteral("А) 3");
        const QString b = QStringLiteral("Б) 4");
        const QString v = QStringLiteral("В) 5");
        QTest::newRow("a line for each line")
            << QStringList{QStringLiteral("Сколько будет 2 + 2?"), a, b, v} << "lines";
        QTest::newRow("a question that wraps")
            << QStringList{QStringLiteral("Какое из утверждений о ссылках и указателях в C++ "
                                          "верно, если ссылка объявлена как int &r = x, а "
                                          "указатель как int *p = &x, и обе переменные видны "
                                          "в одной области?"),
                           a, b, v}
            << "wraps";
        QTest::newRow("a block too tall for the band")
            << QStringList{QStringLiteral("word ").repeated(400).trimmed(), a, b, v} << "taller";
        QTest::newRow("a word wider than the band")
            << QStringList{QString(200, u'W'), a, b, v} << "lines";
        QTest::newRow("ampersands and tabs as written")
            << QStringList{QStringLiteral("a && b,\tint &r"), QStringLiteral("А) &x"), b, v}
            << "lines";
        // The band keeps the line up to the NUL, and loses its break.
        QTest::newRow("a line cut at a NUL")
            << QStringList{QStringLiteral("Q"), QStringLiteral("ab") + QChar(u'\0') + u'c', b, v}
            << "lines";
    }

    void previewDrawsAsTheWindow()
    {
        QFETCH(QStringList, block);
        QFETCH(QString, fit);
        const int rows = typeset::QuestionBand::layout(block).lineCount;
        const int shown = typeset::QuestionBand::visibleRows();
        // The CR after the last line starts an empty row of its own.
        const int unwrapped = static_cast<int>(block.size()) + 1;
        if (fit == u"lines")
            QCOMPARE(rows, unwrapped);
        else if (fit == u"wraps")
            QVERIFY2(rows > unwrapped && rows <= shown, qPrintable(QString::number(rows)));
        else
            QVERIFY2(rows > shown, qPrintable(QString::number(rows)));

        QVERIFY(folder->write(QStringLiteral("Quest.bse"), bankOf(block)));
        QVERIFY(startAttempt(QStringLiteral("Иванова Мария")));
        QWidget editor;
        widgets::Label *preview = widgets::makeQuestionBand(&editor);
        widgets::showBlock(preview, block);
        QCOMPARE(preview->caption(), form->Label3->caption());
        QCOMPARE(preview->grab().toImage(), form->Label3->grab().toImage());
    }

    // Under a dark scheme, given to both after they are made, the two bands stay alike.
    void previewFollowsTheScheme()
    {
        const QStringList block{QStringLiteral("Вопрос?"), QStringLiteral("А) да"),
                                QStringLiteral("Б) нет"), QStringLiteral("В) не знаю")};
        QVERIFY(folder->write(QStringLiteral("Quest.bse"), bankOf(block)));
        QVERIFY(startAttempt(QStringLiteral("Иванова Мария")));
        QWidget editor;
        widgets::Label *preview = widgets::makeQuestionBand(&editor);
        widgets::showBlock(preview, block);
        const QColor light = preview->grab().toImage().pixelColor(0, 0);

        const QPalette dark(QColor(0x30, 0x30, 0x30));
        const QColor background = widgets::readableOnLight(dark).background;
        QVERIFY(background != light);
        window->setPalette(dark);
        editor.setPalette(dark);
        const QImage previewed = preview->grab().toImage();
        QCOMPARE(previewed.pixelColor(0, 0), background);
        QCOMPARE(previewed, form->Label3->grab().toImage());
    }

    // A block shown after another replaces it; no lines leave the band empty.
    void showBlockReplaces()
    {
        QWidget editor;
        widgets::Label *preview = widgets::makeQuestionBand(&editor);
        widgets::showBlock(preview, {QStringLiteral("Q1"), QStringLiteral("А) 1"),
                                     QStringLiteral("Б) 2"), QStringLiteral("В) 3")});
        widgets::showBlock(preview, {QStringLiteral("Q2"), QStringLiteral("А) x"),
                                     QStringLiteral("Б) y"), QStringLiteral("В) z")});
        QCOMPARE(preview->caption(), QStringLiteral("Q2\rА) x\rБ) y\rВ) z\r"));
        widgets::showBlock(preview, {});
        QCOMPARE(preview->caption(), QString());
    }
};

QTEST_MAIN(TestBand)
#include "tst_band.moc"
