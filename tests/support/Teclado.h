#pragma once

// Typing in tests as a person types: one key a character, accented letters
// too, so validators and change handlers see what a keyboard gives them.

#include <QLineEdit>
#include <QTest>

namespace teclado {

// Types texto where the cursor is.
inline void teclear(QWidget* w, const QString& texto) {
    for (const QChar c : texto)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Types texto over the whole text of the box; an empty texto erases it.
inline void teclearEncima(QLineEdit* e, const QString& texto) {
    e->setFocus();
    e->selectAll();
    if (texto.isEmpty()) QTest::keyClick(e, Qt::Key_Backspace);
    teclear(e, texto);
}

}  // namespace teclado
