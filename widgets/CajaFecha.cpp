#include "CajaFecha.h"

#include <QEvent>
#include <QLineEdit>
#include <QLocale>

namespace kastrel {

CajaFecha::CajaFecha(const QDate& date, QWidget* parent) : QDateEdit(date, parent) {
    QString formato = QLocale().dateFormat(QLocale::ShortFormat);
    if (!formato.contains(QLatin1String("yyyy")))
        formato.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    setDisplayFormat(formato);
    lineEdit()->installEventFilter(this);
}

// By the release the press has placed the cursor in the section clicked.
bool CajaFecha::eventFilter(QObject* watched, QEvent* e) {
    if (watched == lineEdit() && e->type() == QEvent::MouseButtonRelease &&
        currentSection() != NoSection)
        setSelectedSection(currentSection());
    return QDateEdit::eventFilter(watched, e);
}

}  // namespace kastrel
