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
// False on any failure, with the connection left closed; a settings file that
// cannot be used is shown in an error box first, nothing else is shown. The
// password is not used: a server takes its own from libpq's password file.
bool AbrirConexion(kastrel::Connection& conn, const QString& baseName, const QString& subFolder,
                   const QString& password);

// The register AbrirConexion opens, or why the settings cannot say.
kastrel::RegisterChoice registroElegido(const QString& baseName, const QString& subFolder);

// The default register: the file beside the executable.
QString rutaBaseDatos(const QString& baseName, const QString& subFolder);

// Carries out one action of the nine-button bar on table and sets which
// buttons are enabled. Catches nothing: a dataset failure leaves the rest of
// the step undone and the buttons as they were.
void NavegarTabla(uint8_t code, kastrel::DataSet& table, QAbstractButton* Primero,
                  QAbstractButton* Atras, QAbstractButton* Siguiente, QAbstractButton* Ultimo,
                  QAbstractButton* Nuevo, QAbstractButton* Editar, QAbstractButton* Eliminar,
                  QAbstractButton* Guardar, QAbstractButton* Cancelar);

// The same for the button Sender of bar: the action is the button's tag.
void NavegarTabla(QAbstractButton* Sender, kastrel::DataSet& table, kastrel::NavBar& bar);
