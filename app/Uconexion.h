#pragma once

#include <QString>
#include <cstdint>

class QAbstractButton;

#include "RegisterSettings.h"

namespace kastrel {
class Connection;
class DataSet;
class NavBar;
}  // namespace kastrel

// Opens conn on the register that the settings file <baseName>.conf names
// (beside the executable, in the user's configuration folder, in the system
// one); without such a file on <executable folder>/<subFolder>/<baseName>.db,
// where an empty sub-folder names the file directly beside the executable.
// False on any failure, with the connection left closed and, when asked,
// `motivo` holding the message for the user (first line "Error de conexión
// con la BD", then what is wrong: a missing file, missing tables, damage); a
// settings file that cannot be used is shown in an error box first. The
// password is not used: a server takes its own from libpq's password file.
bool AbrirConexion(kastrel::Connection& conn, const QString& baseName, const QString& subFolder,
                   const QString& password, QString* motivo = nullptr);

// The register AbrirConexion opens, or why the settings cannot say.
kastrel::RegisterChoice registroElegido(const QString& baseName, const QString& subFolder);

// The default register: the file beside the executable.
QString rutaBaseDatos(const QString& baseName, const QString& subFolder);

// Before a change to many rows: a dated copy of the register beside it when
// the settings file asks for one ([respaldo] automatico=si). A copy that
// fails raises DatabaseError, so the change does not start.
void RespaldarSiSePide(kastrel::Connection& conn);

// Carries out one action of the nine-button bar on table and sets which
// buttons are enabled. Catches nothing: a dataset failure leaves the rest of
// the step undone and the buttons as they were.
void NavegarTabla(uint8_t code, kastrel::DataSet& table, QAbstractButton* Primero,
                  QAbstractButton* Atras, QAbstractButton* Siguiente, QAbstractButton* Ultimo,
                  QAbstractButton* Nuevo, QAbstractButton* Editar, QAbstractButton* Eliminar,
                  QAbstractButton* Guardar, QAbstractButton* Cancelar);

// The same for the button Sender of bar: the action is the button's tag.
void NavegarTabla(QAbstractButton* Sender, kastrel::DataSet& table, kastrel::NavBar& bar);
