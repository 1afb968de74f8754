// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// «Класс kurstest»: the teacher's window over the seats of one results folder, as they stand
// now, with the report of the folder and a page of the class to print.

#include "classview/ClassWatch.h"

#include <QUrl>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QTimer;

namespace classview {

class SeatModel;
class SeatOrder;

struct WindowSetup
{
    QString folder; // the results folder
    QString banks;  // where the report finds the banks; empty: beside the results
    ClassWatch::Clock clock = [] { return QDateTime::currentDateTime(); };
    // The browser and the file manager; the system's own by default.
    std::function<bool(const QUrl &)> open;
    // Reads the folder, on a thread of its own; a SeatFolder of `folder` by default.
    ClassWatch::Scan scan;
    int refreshMilliseconds = classview::refreshMilliseconds;
};

class ClassWindow final : public QWidget
{
    Q_OBJECT

public:
    explicit ClassWindow(WindowSetup setup, QWidget *parent = nullptr);
    ~ClassWindow() override;
    Q_DISABLE_COPY_MOVE(ClassWindow)

    // Looks at the folder now rather than at the next tick.
    void refresh();

    // The page of the class as it stands, written into the teacher's own data folder and
    // handed to the browser. Its path, or empty when it could not be written (a box says why).
    QString printClass();

private:
    void showClass();
    void makeReport();
    void openFolder();
    void chooseOrder(int index);
    void sortedBy(int column);

    WindowSetup m_setup;
    ClassWatch *m_watch = nullptr;
    SeatModel *m_model = nullptr;
    SeatOrder *m_order = nullptr;
    QTimer *m_timer = nullptr;
    Background *m_reporting = nullptr;
    QLabel *m_summary = nullptr;
    QLabel *m_passedOver = nullptr;
    QComboBox *m_orders = nullptr;
    QTableView *m_table = nullptr;
    QPushButton *m_report = nullptr;
};

// The window of kurstest-class over `folder`, asked for with a folder chooser when empty;
// until it is closed.
int runWindow(const QString &folder, const QString &banks);

} // namespace classview
