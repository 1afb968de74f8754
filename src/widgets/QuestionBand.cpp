// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "QuestionBand.h"

#include "Label.h"
#include "ScreenFit.h"

#include "typeset/QuestionBand.h"

#include <QEvent>

namespace widgets {

namespace {

// The band is designed as dark text on the lightest face colour; a dark colour scheme can
// make that pair hard to read, and then the scheme's own readable pair is used.
void applyColours(Label *band)
{
    const ColourPair colours = readableOnLight(band->palette());
    band->setBackground(colours.background);
    band->setTextColour(colours.text);
}

// The band's palette is its parent's, and changes with it or with the desktop's scheme.
class ColourFollower final : public QObject
{
public:
    explicit ColourFollower(Label *band) : QObject(band), m_band(band) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_band && event->type() == QEvent::PaletteChange)
            applyColours(m_band);
        return false;
    }

private:
    Label *m_band;
};

} // namespace

Label *makeQuestionBand(QWidget *parent)
{
    namespace band = typeset::QuestionBand;
    auto *label = new Label(parent);
    label->setGeometry(band::Geometry);
    label->setFont(band::font());
    label->setAlignment(band::Options.centred ? Label::Align::Centre : Label::Align::Left);
    label->setWordWrap(band::Options.wordWrap);
    label->setPrefixes(band::Options.prefixes);
    applyColours(label);
    label->installEventFilter(new ColourFollower(label));
    return label;
}

void writeBlockLine(Label *band, const QString &line, bool first)
{
    // Appended to what the band holds, so that a line it cut short at a NUL stays cut.
    const QString text = typeset::QuestionBand::caption({line});
    band->setCaption(first ? text : band->caption() + text);
}

void showBlock(Label *band, const QStringList &lines)
{
    if (lines.isEmpty())
        band->setCaption(QString());
    for (qsizetype n = 0; n < lines.size(); ++n)
        writeBlockLine(band, lines[n], n == 0);
}

} // namespace widgets
