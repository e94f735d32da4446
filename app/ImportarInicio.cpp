/*
 * Start-up migration: when no .db register exists but an .mdb of the same base name sits in its
 * folder, it asks the user and runs importarAccess under a modal progress dialog fed by a
 * callback. It then shows the import's text report in a message box; the box's icon and the return
 * value both follow the report's escrito flag.
 */
#include "ImportarInicio.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>

#include "Importacion.h"
#include "Messages.h"
#include "Uconexion.h"

using namespace kastrel;

bool ofrecerImportacion(const QString& baseName) {
    const QString destino = rutaBaseDatos(baseName, QString());
    const QString origen =
        QFileInfo(destino).absoluteDir().filePath(baseName + QStringLiteral(".mdb"));
    // Returns without asking when the register already exists or the .mdb is absent, so this never
    // imports over an existing .db.
    if (QFileInfo::exists(destino) || !QFileInfo::exists(origen)) return false;
    if (!confirm(QStringLiteral("No hay base de datos %1 junto al programa, pero sí la del "
                                "programa anterior, %2.\n¿Desea importarla ahora?")
                     .arg(QFileInfo(destino).fileName(), QFileInfo(origen).fileName())))
        return false;

    QProgressDialog avance(QStringLiteral("Importando %1…").arg(QFileInfo(origen).fileName()),
                           QStringLiteral("Cancelar"), 0, 0);
    avance.setWindowTitle(QStringLiteral("Importación"));
    avance.setObjectName(QStringLiteral("AvanceImportacion"));
    avance.setWindowModality(Qt::ApplicationModal);
    avance.setMinimumDuration(0);
    // A 0..0 range shows a busy bar until the first callback. With auto close and auto reset off,
    // reaching the maximum at the end of one table neither hides nor resets the dialog.
    avance.setAutoClose(false);
    avance.setAutoReset(false);
    OpcionesImportacion op;
    op.avance = [&](const QString& tabla, qint64 filas, qint64 total) {
        avance.setLabelText(
            QStringLiteral("Importando %1: %2 de %3 filas").arg(tabla).arg(filas).arg(total));
        avance.setMaximum(int(total));
        // Clamped to the maximum: 1200 rows read of an announced 1000 shows 1000 of 1000.
        avance.setValue(int(std::min(filas, total)));
        // Keeps the dialog painted and Cancelar clickable while the import runs; once Cancelar has
        // been pressed, the callback returns false.
        QCoreApplication::processEvents();
        return !avance.wasCanceled();
    };
    const Informe informe = importarAccess(origen, destino, op);
    avance.close();

    // The report is a table; a fixed-width font keeps its columns, and long
    // paths wrap.
    QMessageBox caja(informe.escrito() ? QMessageBox::Information : QMessageBox::Warning,
                     QStringLiteral("Importación"),
                     QStringLiteral("<pre style=\"white-space: pre-wrap\">%1</pre>")
                         .arg(informe.texto().toHtmlEscaped()),
                     QMessageBox::Ok);
    caja.setObjectName(QStringLiteral("MessageBox"));
    caja.setTextFormat(Qt::RichText);
    caja.setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label { min-width: 560px; }"));
    caja.setAccessibleName(QStringLiteral("Informe de la importación"));
    caja.setWindowModality(Qt::ApplicationModal);
    caja.exec();
    return informe.escrito();
}
