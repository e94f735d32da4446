/*
 * Ties the screens to the register and to their record bars. chooseRegister decides which register
 * to use from the settings folders, falling back to a .db path beside the executable.
 * AbrirConexion opens that choice and reports failure through the optional motivo text, and
 * RespaldarSiSePide reads the same choice's settings file to decide on a dated backup.
 * NavegarTabla turns a button code into a DataSet action, then enables or disables the bar's
 * buttons to match browsing or editing.
 */
#include "Uconexion.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>

#include "Connection.h"
#include "DataSet.h"
#include "DatabaseError.h"
#include "Messages.h"
#include "NavBar.h"
#include "RegisterCheck.h"
#include "RegisterSettings.h"
#include "Respaldo.h"

using namespace kastrel;

// Example: baseName Kastrelia with an empty subFolder builds <exe dir>//Kastrelia.db, which
// cleanPath reduces to <exe dir>/Kastrelia.db.
QString rutaBaseDatos(const QString& baseName, const QString& subFolder) {
    // Separators standing side by side count as one.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') + subFolder +
                           QLatin1Char('/') + baseName + QStringLiteral(".db"));
}

RegisterChoice registroElegido(const QString& baseName, const QString& subFolder) {
    return chooseRegister(settingsFolders(QCoreApplication::applicationDirPath()),
                          baseName + QStringLiteral(".conf"), rutaBaseDatos(baseName, subFolder));
}

bool AbrirConexion(Connection& conn, const QString& baseName, const QString& subFolder,
                   const QString& password, QString* motivo) {
    (void)password;
    try {
        // Any earlier register is closed before choosing, so a failure leaves the connection
        // closed rather than still on the old register.
        conn.Close();
        const RegisterChoice registro = registroElegido(baseName, subFolder);
        if (!registro.ok()) {
            // Only this text tells the administrator which line to mend; the
            // caller's connection message follows it.
            showError(registro.error);
            if (motivo) *motivo = kErrorConexion;
            return false;
        }
        openRegister(conn, registro.registro);
        return true;
    } catch (const DatabaseError& e) {
        // A database error gives the user its own text, such as missing tables; any other
        // exception gets the generic connection message.
        if (motivo) *motivo = e.message();
    } catch (...) {
        if (motivo) *motivo = kErrorConexion;
    }
    // Reached only after an exception, which may have come partway through openRegister; closing
    // again keeps the closed-on-failure rule.
    conn.Close();
    return false;
}

void RespaldarSiSePide(Connection& conn) {
    // Always consults the default Kastrelia register with no sub-folder, whatever conn was opened
    // on. Settings that cannot be used simply mean no backup.
    const RegisterChoice registro = registroElegido(QStringLiteral("Kastrelia"), QString());
    if (registro.ok() && respaldoAutomaticoPedido(registro.settingsFile)) respaldoFechado(conn);
}

// Codes: 1 first, 2 prior, 3 next, 4 last, 5 insert, 6 edit, 7 delete, 8 save, 9 cancel; any other
// code does nothing. The blocks are separate ifs rather than else-ifs, so a later block can still
// run after an earlier one changes code.
void NavegarTabla(uint8_t code, DataSet& table, QAbstractButton* Primero, QAbstractButton* Atras,
                  QAbstractButton* Siguiente, QAbstractButton* Ultimo, QAbstractButton* Nuevo,
                  QAbstractButton* Editar, QAbstractButton* Eliminar, QAbstractButton* Guardar,
                  QAbstractButton* Cancelar) {
    auto backward = [&](bool on) {
        Primero->setEnabled(on);
        Atras->setEnabled(on);
    };
    auto forward = [&](bool on) {
        Siguiente->setEnabled(on);
        Ultimo->setEnabled(on);
    };
    auto layout = [&](bool editing) {
        Nuevo->setEnabled(!editing);
        Editar->setEnabled(!editing);
        Eliminar->setEnabled(!editing);
        Guardar->setEnabled(editing);
        Cancelar->setEnabled(editing);
    };
    auto changing = [&] {
        return table.State() == DataSetState::Edit || table.State() == DataSetState::Insert;
    };
    // A move drops a pending change and then runs the Cancelar step too.
    auto cancelBeforeMoving = [&] {
        if (changing()) {
            table.Cancel();
            // Rewriting code makes the code == 9 block below run after the move, which returns
            // Nuevo through Cancelar to the browsing layout.
            code = 9;
        }
    };

    if (code == 1) {
        cancelBeforeMoving();
        table.First();
        backward(false);
        forward(true);
    }
    if (code == 2) {
        cancelBeforeMoving();
        // RecNo is read after any pending change was dropped. At record 1 there is nothing before
        // it, so First keeps the position and Primero and Atras turn off.
        if (table.RecNo() == 1) {
            table.First();
            backward(false);
        } else {
            table.Prior();
            backward(true);
        }
        forward(true);
    }
    if (code == 3) {
        cancelBeforeMoving();
        // At the last record (for example 20 of 20), Last keeps the position and the forward
        // buttons turn off. Otherwise Next moves and both directions stay on, even when Next lands
        // on the last row.
        if (table.RecNo() == table.RecordCount()) {
            table.Last();
            backward(true);
            forward(false);
        } else {
            table.Next();
            backward(true);
            forward(true);
        }
    }
    if (code == 4) {
        cancelBeforeMoving();
        table.Last();
        backward(true);
        forward(false);
    }
    if (code == 5) {
        table.Insert();
        layout(true);
    }
    if (code == 6) {
        table.Edit();
        layout(true);
    }
    if (code == 7) {
        // The delete button stays off until a later layout call, such as after a save or a cancel,
        // turns it back on.
        if (table.RecordCount() < 1) {
            Eliminar->setEnabled(false);
            showError(QStringLiteral("La tabla está vacía"));
        } else if (confirm(QStringLiteral("Está Seguro de eliminar"))) {
            table.Delete();
        }
    }
    if (code == 8) {
        // Post runs only while a change is pending, so Guardar while browsing just resets the
        // buttons.
        if (changing()) table.Post();
        layout(false);
    }
    if (code == 9) {
        // A save refused because another desk changed the row sends the
        // user here: show what the register holds now.
        if (changing()) {
            // Cancel discards the edit, then RefreshRecord re-reads the current row.
            table.Cancel();
            table.RefreshRecord();
        }
        layout(false);
    }
}

void NavegarTabla(QAbstractButton* Sender, DataSet& table, NavBar& bar) {
    // Cancelar re-reads the row (below), so that is where a refused save sends the user.
    table.ConflictAdvice = QStringLiteral("pulse Cancelar para ver los datos actuales");
    // The button's tag, narrowed to uint8_t, becomes the action code. ConflictAdvice is set above
    // before every action.
    NavegarTabla(uint8_t(NavBar::tagOf(Sender)), table, bar.btnPrimero, bar.btnAtras,
                 bar.BtnSiguiente, bar.BtnUltimo, bar.BtnNuevo, bar.BtnEditar, bar.BtnEliminar,
                 bar.BtnGuardar, bar.BtnCancelar);
}
