#pragma once

// What the candidate tests share: the fixture, the ides of a dataset's rows
// and answering the modal window an action opens. Header-only.

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "DataSet.h"

namespace candidatos {

inline QString fixture() {
    QFile f(QStringLiteral(KASTREL_TEST_FIXTURES "/candidatos.sql"));
    if (!f.open(QIODevice::ReadOnly)) return QString();
    QString sql;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n'))
        if (!line.startsWith(QLatin1String("--"))) sql += line + u'\n';
    return sql;
}

// The ide of every row, in the dataset's order.
inline QList<int> ides(const kastrel::DataSet& ds) {
    QList<int> out;
    const int f = ds.FindFieldIndex(QStringLiteral("ide"));
    for (int r = 0; ds.Active() && r < ds.RecordCount(); ++r) out << ds.value(r, f).toInt();
    return out;
}

// Runs `action`, which opens a modal window, and hands that window to
// `answer` once it is shown. True when a modal window came and was answered.
inline bool answeringModal(const std::function<void()>& action,
                           const std::function<void(QWidget*)>& answer) {
    bool answered = false;
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || answered) return;
        answered = true;
        poll->stop();
        answer(w);
    });
    poll->start();
    action();
    (void)QTest::qWaitFor([&] { return answered; }, 3000);
    delete poll;
    return answered;
}

}  // namespace candidatos
