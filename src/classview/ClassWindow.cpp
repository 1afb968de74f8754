// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ClassWindow.h"

#include "ProgressBar.h"
#include "SeatModel.h"
#include "classview/Columns.h"
#include "io/TextFile.h"
#include "report/Program.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace classview {

namespace {

// Builds the teacher's window and keeps it in step with a watch over one results folder. A timer
// asks the watch to look again, the watch's changed signal brings showClass, and that copies the
// rows and texts into the model and the labels; the table reads the model through a sorting proxy.
// The order box and the table's header each follow the other, so either may change the sort. The
// report runs as a background job, while the print page is written directly. runWindow picks the
// folder and runs the event loop.
const QString title = QStringLiteral("Класс kurstest");

// A box whose text may hold a folder's name: plain text, never markup.
void showBox(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// Columns as wide as what they usually hold; the teacher may widen them, and a longer text
// is cut with an ellipsis rather than widening the table at each look.
void setColumnWidths(QTableView *table)
{
    const QFontMetrics metrics = table->fontMetrics();
    const auto width = [&](const QString &sample) {
        // The text's own advance leaves no room for padding, so two average characters and 8
        // pixels are added: a sample 100 wide with an average of 7 gives 100 + 14 + 8 = 122.
        return metrics.horizontalAdvance(sample) + 2 * metrics.averageCharWidth() + 8;
    };
    // State has no sample: it is the last column, and the header stretches that over the width
    // left.
    const std::pair<Column, QString> samples[] = {
        {Column::Seat, QStringLiteral("kab214-pc07")},
        {Column::Name, QStringLiteral("Константинопольская Анна")},
        {Column::Course, columnTitle(Column::Course)},
        {Column::Progress, QStringLiteral("вопрос 20 из 20") + QStringLiteral("MMM")},
        {Column::TimeLeft, columnTitle(Column::TimeLeft)},
        {Column::LeftWindow, QStringLiteral("↑ ушёл 12 раз, всего 10:41")},
    };
    for (const auto &[column, sample] : samples)
        table->setColumnWidth(int(column), width(sample));
}

} // namespace

ClassWindow::ClassWindow(WindowSetup setup, QWidget *parent)
    : QWidget(parent), m_setup(std::move(setup))
{
    // An empty std::function throws when called, and openFolder and printClass call open without a
    // check, so the default goes in before any button exists.
    if (!m_setup.open)
        m_setup.open = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    // However often the callable is copied, the shared pointer keeps one SeatFolder behind it. A
    // second one would start without the seats and the turn remembered from earlier looks.
    if (!m_setup.scan)
        m_setup.scan = [folder = std::make_shared<SeatFolder>(m_setup.folder)] {
            return folder->scan();
        };
    // Both values go in by one arg call, so a %2 in the folder's name is shown as it stands.
    setWindowTitle(QStringLiteral("%1 — %2").arg(title, QDir::toNativeSeparators(m_setup.folder)));

    m_watch = new ClassWatch(m_setup.scan, m_setup.clock, this);
    m_model = new SeatModel(this);
    m_order = new SeatOrder(this);
    // The table is given the proxy, so a row number of the view must pass through mapToSource
    // before it indexes m_model, as in printClass.
    m_order->setSourceModel(m_model);
    m_reporting = new Background(this);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(true);
    QFont bigger = m_summary->font();
    bigger.setPointSizeF(bigger.pointSizeF() * 1.15);
    m_summary->setFont(bigger);
    m_passedOver = new QLabel(this);
    m_passedOver->setObjectName(QStringLiteral("passedOver"));
    m_passedOver->setTextFormat(Qt::PlainText);
    m_passedOver->setWordWrap(true);
    // Takes no room in the layout until showClass has a text for it.
    m_passedOver->hide();

    auto *orderLabel = new QLabel(QStringLiteral("По&рядок:"), this);
    m_orders = new QComboBox(this);
    // The items must stand in the order of the Order values: chooseOrder casts an index to Order,
    // and sortedBy casts back.
    m_orders->addItems({QStringLiteral("по месту"), QStringLiteral("по состоянию"),
                        QStringLiteral("по оставшемуся времени")});
    // Shown when the teacher sorts by another column's header.
    m_orders->setPlaceholderText(QStringLiteral("по столбцу таблицы"));
    orderLabel->setBuddy(m_orders);
    m_orders->setAccessibleName(QStringLiteral("Порядок"));

    m_table = new QTableView(this);
    m_table->setModel(m_order);
    m_table->setAccessibleName(QStringLiteral("Места класса"));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table instead of walking its cells, so that the tab order set below reaches
    // the buttons.
    m_table->setTabKeyNavigation(false);
    m_table->setWordWrap(false);
    m_table->setAlternatingRowColors(true);
    m_table->verticalHeader()->hide();
    // Rows of one line each, so that a class of 30 fits on a laptop's screen.
    m_table->verticalHeader()->setMinimumSectionSize(m_table->fontMetrics().height() + 6);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 8);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->setItemDelegateForColumn(int(Column::Progress), new ProgressBar(m_table));
    m_table->setSortingEnabled(true);
    // Sorted before sortIndicatorChanged is connected, so sortedBy is not called for this start;
    // the box's first item already names the order by seat.
    m_table->sortByColumn(int(Column::Seat), Qt::AscendingOrder);
    setColumnWidths(m_table);

    m_report = new QPushButton(QStringLiteral("&Отчёт"), this);
    m_report->setToolTip(QStringLiteral("Составить отчёт по папке и открыть его в браузере"));
    auto *openFolder = new QPushButton(QStringLiteral("Открыть &папку"), this);
    auto *print = new QPushButton(QStringLiteral("Для п&ечати"), this);
    print->setToolTip(QStringLiteral("Снимок класса, как он сейчас, в браузере для печати"));

    auto *orders = new QHBoxLayout;
    orders->addWidget(orderLabel);
    orders->addWidget(m_orders);
    orders->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_report);
    buttons->addWidget(openFolder);
    buttons->addWidget(print);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_passedOver);
    layout->addLayout(orders);
    // The one stretch factor here: extra height goes to the rows.
    layout->addWidget(m_table, 1);
    layout->addLayout(buttons);
    setTabOrder(m_orders, m_table);
    setTabOrder(m_table, m_report);
    setTabOrder(m_report, openFolder);
    setTabOrder(openFolder, print);

    connect(m_watch, &ClassWatch::changed, this, &ClassWindow::showClass);
    // activated comes from the teacher's choice alone, not from setCurrentIndex. So sortedBy can
    // move the box without chooseOrder sorting again, which could turn a descending sort back to
    // ascending.
    connect(m_orders, &QComboBox::activated, this, &ClassWindow::chooseOrder);
    connect(m_table->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            &ClassWindow::sortedBy);
    connect(m_report, &QPushButton::clicked, this, &ClassWindow::makeReport);
    connect(openFolder, &QPushButton::clicked, this, &ClassWindow::openFolder);
    connect(print, &QPushButton::clicked, this, &ClassWindow::printClass);

    m_timer = new QTimer(this);
    m_timer->setInterval(m_setup.refreshMilliseconds);
    connect(m_timer, &QTimer::timeout, this, &ClassWindow::refresh);
    m_timer->start();
    // Fills the labels and the model from the watch as it stands before its first look; refresh
    // then asks for that look without waiting out an interval.
    showClass();
    refresh();
    const QRect screen = this->screen()->availableGeometry();
    // With 1366 by 728 pixels free, the width is min(1100, 1366) = 1100 and the height min(900,
    // 728 * 9 / 10) = 655.
    resize(std::min(1100, screen.width()), std::min(900, screen.height() * 9 / 10));
    m_orders->setFocus();
}

// Nothing is deleted by hand: the widgets, the watch and the models belong to the window as its
// QObject children.
ClassWindow::~ClassWindow() = default;

void ClassWindow::refresh()
{
    m_watch->refresh();
}

void ClassWindow::showClass()
{
    m_model->setRows(m_watch->rows());
    m_model->setCurrent(m_watch->current());
    if (m_summary->text() != m_watch->summary())
        m_summary->setText(m_watch->summary());
    // The visibility depends on this text alone, so it changes in the same branch: empty hides the
    // label, anything else shows it.
    if (m_passedOver->text() != m_watch->passedOver()) {
        m_passedOver->setText(m_watch->passedOver());
        m_passedOver->setVisible(!m_watch->passedOver().isEmpty());
    }
}

// Sorts ascending whatever the direction was before. The sort moves the header's indicator, which
// calls sortedBy to bring the box in line.
void ClassWindow::chooseOrder(int index)
{
    // An index of -1 means no item and would name no order.
    if (index >= 0)
        m_table->sortByColumn(int(columnOf(Order(index))), Qt::AscendingOrder);
}

// Follows the header, whether it was clicked or moved by chooseOrder; the direction is not passed
// on. A column without an Order gives -1, no item.
void ClassWindow::sortedBy(int column)
{
    const std::optional<Order> order = orderOf(column);
    m_orders->setCurrentIndex(order ? int(*order) : -1);
}

void ClassWindow::makeReport()
{
    // The outer lambda does the slow work on its own copies of the paths and touches no widget;
    // what needs the button and the window is in the lambda it returns. That one alone enables the
    // button again, so the button may be disabled only when run says the job has started.
    const bool started = m_reporting->run([folder = m_setup.folder, banks = m_setup.banks, this] {
        const report::FolderReport made = report::writeFolderReport(folder, banks);
        return [this, made] {
            m_report->setEnabled(true);
            report::showFolderReport(made, m_setup.open, this);
        };
    });
    // Read on its own thread, as the seats are: a large folder or a share that hangs holds
    // the report alone.
    if (started)
        m_report->setEnabled(false);
}

void ClassWindow::openFolder()
{
    if (!m_setup.open(QUrl::fromLocalFile(m_setup.folder)))
        showBox(this, QMessageBox::Warning,
                QStringLiteral("Папку «%1» открыть не удалось.")
                    .arg(QDir::toNativeSeparators(m_setup.folder)));
}

// Renders the whole page in memory before it touches the disk. A browser that does not open still
// leaves a written page, so the path is returned then too.
QString ClassWindow::printClass()
{
    QList<SeatRow> rows;
    // Walks the proxy rather than the model, so the page keeps the order the teacher sees on the
    // screen.
    for (int r = 0; r < m_order->rowCount(); ++r)
        rows.append(m_model->row(m_order->mapToSource(m_order->index(r, 0)).row()));
    // Read once, so that the page and its file name give the same time.
    const QDateTime taken = m_setup.clock();
    const QByteArray page =
        printPage(m_setup.folder, taken, m_watch->summary(), m_watch->passedOver(), rows);
    // The teacher's own folder, never the students': the page names every student.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // mkpath also makes missing parents and succeeds when the folder is already there, so later
    // snapshots pass here as well.
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        showBox(this, QMessageBox::Critical,
                QStringLiteral("Снимок не записан: нет папки данных программы %1.")
                    .arg(QDir::toNativeSeparators(folder)));
        return QString();
    }
    // The time is written without colons, which Windows does not allow in a file name: 14:05:09
    // becomes 140509.
    const QString path = QDir(folder).filePath(
        QStringLiteral("класс-%1.html").arg(taken.toString(QStringLiteral("yyyy-MM-dd-HHmmss"))));
    if (const io::Status written = io::writeWholeFile(path, page); !written.ok()) {
        showBox(this, QMessageBox::Critical,
                QStringLiteral("Снимок не записан: %1: %2")
                    .arg(QDir::toNativeSeparators(path), written.failure().words));
        return QString();
    }
    if (!m_setup.open(QUrl::fromLocalFile(path)))
        showBox(this, QMessageBox::Information,
                QStringLiteral("Снимок записан: %1").arg(QDir::toNativeSeparators(path)));
    return path;
}

// Needs a QApplication already made. A cancelled chooser returns 0 without a window.
int runWindow(const QString &folder, const QString &banks)
{
    QString chosen = folder;
    if (chosen.isEmpty()) {
        chosen = QFileDialog::getExistingDirectory(
            nullptr, QStringLiteral("Папка с результатами класса"),
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        if (chosen.isEmpty())
            return 0;
    }
    WindowSetup setup;
    // Made absolute, so the title, the report and later looks do not depend on the working
    // directory.
    setup.folder = QDir(chosen).absolutePath();
    setup.banks = banks;
    // Lives on the stack across exec, and is destroyed when the event loop has ended.
    ClassWindow window(std::move(setup));
    window.show();
    return QApplication::exec();
}

} // namespace classview
