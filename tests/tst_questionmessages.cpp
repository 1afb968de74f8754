// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "questions/Finding.h"
#include "questions/Messages.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

namespace {

// Checks the questions library's Russian messages against the translation file they come from.
// catalogue() reads that XML file into a list of Message entries, and everyMessageTranslated()
// takes each entry through two checks: that its text is complete, then that the translator filled
// by questions::loadMessages() answers with the same words. The other two tests ask for a
// formatted finding with and without an installed translator, and for a language that has no
// catalogue.
struct Message
{
    QString context;
    QString source;
    QString comment;
    bool numerus = false;
    bool unfinished = false;
    QStringList translations; // one, or a form for each number
};

// A file that does not open or is not well-formed XML gives an empty list, which the size check in
// everyMessageTranslated() turns into a failure.
QList<Message> catalogue()
{
    QFile file(QStringLiteral(KURSTEST_QUESTIONS_TS));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<Message> messages;
    QString context;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"message") {
            Message message;
            message.context = context;
            // Appended before it is filled: the child elements come later in the same loop and
            // write to messages.last().
            messages.append(message);
            messages.last().numerus = xml.attributes().value(QLatin1String("numerus")) == u"yes";
        } else if (xml.name() == u"source") {
            messages.last().source = xml.readElementText();
        } else if (xml.name() == u"extracomment") {
            (void)xml.readElementText();
        } else if (xml.name() == u"comment") {
            messages.last().comment = xml.readElementText();
        } else if (xml.name() == u"translation") {
            Message &message = messages.last();
            message.unfinished = xml.attributes().value(QLatin1String("type")) == u"unfinished";
            // A numerus translation holds child elements, at which readElementText() would raise
            // an error, so its forms are left to the numerusform branch.
            if (!message.numerus)
                message.translations.append(xml.readElementText());
        } else if (xml.name() == u"numerusform") {
            messages.last().translations.append(xml.readElementText());
        }
    }
    if (xml.hasError())
        return {};
    return messages;
}

// The places a text fills in, as a sorted list: "%1", "%2", "%n".
QStringList placeholders(const QString &text)
{
    static const QRegularExpression marker(QStringLiteral("%(\\d|n)"));
    QStringList found;
    for (const QRegularExpressionMatch &match : marker.globalMatch(text))
        found.append(match.captured());
    found.sort();
    // A translation may name a place more or fewer times than the English, as long as the same
    // places occur.
    found.removeDuplicates();
    return found;
}

} // namespace

class TestQuestionMessages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every message is translated, fills in the same places as its English, and reads so
    // from the catalogue compiled into the library.
    void everyMessageTranslated()
    {
        const QList<Message> messages = catalogue();
        QVERIFY(messages.size() > 50);
        QTranslator translator;
        QVERIFY(questions::loadMessages(translator, QLocale(QLocale::Russian, QLocale::Russia)));
        for (const Message &message : messages) {
            const QByteArray source = message.source.toUtf8();
            QVERIFY2(!message.unfinished, source.constData());
            QCOMPARE(message.translations.size(), message.numerus ? 3 : 1);
            for (const QString &translation : message.translations) {
                QVERIFY2(!translation.isEmpty(), source.constData());
                QCOMPARE(placeholders(translation), placeholders(message.source));
            }
            // The library asks in the context its tr() declares.
            QCOMPARE(message.context, u"Messages"_qs);
            const QByteArray comment = message.comment.toUtf8();
            if (message.numerus) {
                // Russian picks the form by the number's ending: 21 takes the first, 3 the second,
                // and 11 the third in spite of its final 1.
                for (const auto &[n, form] : {std::pair{21, 0}, {3, 1}, {11, 2}})
                    QCOMPARE(translator.translate("Messages", source.constData(),
                                                  comment.isEmpty() ? nullptr : comment.constData(),
                                                  n),
                             message.translations[form]);
            } else {
                QCOMPARE(translator.translate("Messages", source.constData(),
                                              comment.isEmpty() ? nullptr : comment.constData()),
                         message.translations.first());
            }
        }
    }

    // The library's own words go through the catalogue once it is installed, and are English
    // without it.
    void wordsFollowTheTranslator()
    {
        const questions::Finding finding = questions::leftOut(3, u"x"_qs);
        QCOMPARE(questions::formatFinding(u"a.txt"_qs, finding),
                 u"a.txt:3: error: question left out: x"_qs);
        QTranslator translator;
        QVERIFY(questions::loadMessages(translator, QLocale(QLocale::Russian)));
        QVERIFY(QCoreApplication::installTranslator(&translator));
        const QString russian =
            questions::formatFinding(u"a.txt"_qs, questions::leftOut(3, u"x"_qs));
        // Taken out before the comparison, because a failed QCOMPARE returns at once and would
        // leave the translator installed.
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(russian, u"a.txt:3: ошибка: вопрос пропущен: x"_qs);
    }

    // A language with no catalogue loads nothing, and the messages stay English.
    void noCatalogueForOtherLanguages()
    {
        QTranslator translator;
        QVERIFY(!questions::loadMessages(translator, QLocale(QLocale::German)));
    }
};

// Makes a QCoreApplication without a GUI, which installTranslator() needs.
QTEST_GUILESS_MAIN(TestQuestionMessages)
#include "tst_questionmessages.moc"
