#pragma once

#include <QString>
#include <QStringList>

namespace kastrel {

// Where a copy of the program finds its register: a settings file (INI,
// section [registro]) names an SQLite file or a PostgreSQL database; without
// one the register is the default file beside the executable.
//
//   [registro]                  [registro]
//   motor=sqlite                motor=postgresql
//   archivo=/ruta/Kastrelia.db  servidor=db.oficina  puerto=5432
//                               base=kastrel  usuario=rh
//
// A relative `archivo` is taken from the settings file's own folder, so a
// folder with the program, its settings and its register can be moved whole.
// The settings never hold a password: libpq reads ~/.pgpass or PGPASSFILE.
struct RegisterChoice {
    QString registro;      // text for Connection::Open; empty on error
    QString settingsFile;  // the file it came from; empty when none was found
    QString error;         // Spanish text naming the file and the key
    bool ok() const { return error.isEmpty(); }
};

// The folders searched, in order: the program's own, the user's
// configuration folder ($XDG_CONFIG_HOME or ~/.config, then Kastrel/) and the
// system one (/etc/kastrel for an installation under /usr).
QStringList settingsFolders(const QString& programFolder);

// The first of folders that holds fileName decides; none gives
// defaultRegister. An existing defaultRegister counts right after the first
// folder (the program's own): a copy run from a folder of its own keeps the
// register beside it even where the user or the system has settings. A file
// that exists but cannot be used is an error, never a reason to look
// further: the administrator meant that file.
RegisterChoice chooseRegister(const QStringList& folders, const QString& fileName,
                              const QString& defaultRegister);

// Reads one settings file.
RegisterChoice readSettingsFile(const QString& file);

// value as one libpq conninfo value: quoted, with quotes and backslashes
// escaped, so a space or a quote in a name cannot add a keyword.
QString conninfoValue(const QString& value);

}  // namespace kastrel
