#pragma once

#include <QString>
#include <cstdint>

class QAbstractButton;

namespace kastrel {
class Connection;
class DataSet;
class NavBar;
}  // namespace kastrel

// Opens conn on <executable folder>/<subFolder>/<baseName>.db; an empty
// sub-folder names the file directly beside the executable. Shows nothing;
// false on any failure, with the connection left closed and, when asked,
// `motivo` holding the message for the user (first line "Error de conexión
// con la BD", then what is wrong). A register without the program's tables,
// or a damaged one, is such a failure. The password is kept for a server
// engine; an SQLite file has none.
bool AbrirConexion(kastrel::Connection& conn, const QString& baseName, const QString& subFolder,
                   const QString& password, QString* motivo = nullptr);

// The path AbrirConexion opens.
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
