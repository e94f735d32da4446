/*
 * Decides where the register lives from INI settings. chooseRegister walks the candidate folders
 * and hands the first settings file it finds to readSettingsFile. readSettingsFile turns the
 * [registro] keys into the text for Connection::Open: either a cleaned absolute SQLite path, or
 * "postgresql:" followed by a libpq conninfo string. Failures are returned as a RegisterChoice
 * carrying the file and Spanish text, not thrown.
 */
#include "RegisterSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace kastrel {
namespace {

const QString kSection = QStringLiteral("registro");

// registro stays empty, so ok() is false.
RegisterChoice failure(const QString& file, const QString& text) {
    RegisterChoice c;
    c.settingsFile = file;
    c.error = text;
    return c;
}

RegisterChoice missingKey(const QString& file, const QString& key) {
    return failure(file, QStringLiteral("En el archivo de ajustes %1 falta la clave «%2» de la "
                                        "sección [%3], o está vacía.")
                             .arg(file, key, kSection));
}

// QSettings splits an unquoted value at its commas; a path may hold one.
QString text(const QSettings& s, const QString& key) {
    // Example: archivo=/datos/a,b.db comes back as the list ["/datos/a", "b.db"] and is joined
    // back into "/datos/a,b.db". List values are joined without trimming; only single values are
    // trimmed.
    const QVariant v = s.value(kSection + QLatin1Char('/') + key);
    if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(QLatin1Char(','));
    return v.toString().trimmed();
}

}  // namespace

QStringList settingsFolders(const QString& programFolder) {
    return {programFolder,
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                QStringLiteral("/Kastrel"),
            QStringLiteral(KASTREL_SYSTEM_SETTINGS_DIR)};
}

RegisterChoice chooseRegister(const QStringList& folders, const QString& fileName,
                              const QString& defaultRegister) {
    for (qsizetype i = 0; i < folders.size(); ++i) {
        // Past the program's own folder, an existing default register ends the search. The user
        // and system folders are consulted only when the program folder has no settings file and
        // the default register is absent.
        if (i == 1 && QFileInfo::exists(defaultRegister)) break;
        // An empty entry is skipped rather than taken as the current directory.
        if (folders[i].isEmpty()) continue;
        const QString file = QDir(folders[i]).filePath(fileName);
        // The first existing file decides even when it turns out to be unusable.
        if (QFileInfo::exists(file)) return readSettingsFile(file);
    }
    // No settings file: the default register with an empty settingsFile.
    RegisterChoice c;
    c.registro = defaultRegister;
    return c;
}

RegisterChoice readSettingsFile(const QString& file) {
    // QSettings reads an unreadable file as an empty one; ask the file first.
    QFile probe(file);
    // isFile rejects a folder of that name; the open proves the file is readable.
    if (!QFileInfo(file).isFile() || !probe.open(QIODevice::ReadOnly))
        return failure(file,
                       QStringLiteral("No se puede leer el archivo de ajustes %1.").arg(file));
    probe.close();

    const QSettings s(file, QSettings::IniFormat);
    if (s.status() != QSettings::NoError)
        return failure(
            file, QStringLiteral("El archivo de ajustes %1 no tiene un formato válido.").arg(file));

    // The engine name ignores letter case, so "SQLite" is accepted.
    const QString motor = text(s, QStringLiteral("motor")).toLower();
    if (motor.isEmpty()) return missingKey(file, QStringLiteral("motor"));

    RegisterChoice c;
    c.settingsFile = file;
    if (motor == QLatin1String("sqlite")) {
        const QString archivo = text(s, QStringLiteral("archivo"));
        if (archivo.isEmpty()) return missingKey(file, QStringLiteral("archivo"));
        // A relative path is resolved from the settings file's folder and cleaned. Example:
        // /opt/k/kastrel.ini with archivo=datos/../Kastrelia.db gives /opt/k/Kastrelia.db. An
        // absolute path is kept as it is.
        c.registro = QDir::cleanPath(QFileInfo(file).absoluteDir().absoluteFilePath(archivo));
        return c;
    }
    if (motor == QLatin1String("postgresql")) {
        QStringList parts;
        const std::pair<const char*, const char*> keys[] = {
            {"servidor", "host"}, {"puerto", "port"}, {"base", "dbname"}, {"usuario", "user"}};
        // The four keys are checked in this order and the first missing one is the one reported.
        for (const auto& [ours, libpq] : keys) {
            const QString value = text(s, QLatin1String(ours));
            if (value.isEmpty()) return missingKey(file, QLatin1String(ours));
            parts << QLatin1String(libpq) + QLatin1Char('=') + conninfoValue(value);
        }
        bool number = false;
        // The port is checked only after it is known to be present. "5432x" fails the conversion
        // and 70000 fails the range.
        const int port = text(s, QStringLiteral("puerto")).toInt(&number);
        if (!number || port < 1 || port > 65535)
            return failure(file,
                           QStringLiteral("En el archivo de ajustes %1 la clave «puerto» de la "
                                          "sección [%2] no es un número de puerto: «%3».")
                               .arg(file, kSection, text(s, QStringLiteral("puerto"))));
        // An unreachable server gives up instead of holding the window.
        parts << QStringLiteral("connect_timeout=10");
        // Example: host='db.oficina' port='5432' dbname='kastrel' user='rh' connect_timeout=10,
        // after the "postgresql:" prefix.
        c.registro = QStringLiteral("postgresql:") + parts.join(QLatin1Char(' '));
        return c;
    }
    return failure(file,
                   QStringLiteral("En el archivo de ajustes %1 la clave «motor» de la sección "
                                  "[%2] nombra un motor desconocido: «%3» (se admiten sqlite "
                                  "y postgresql).")
                       .arg(file, kSection, text(s, QStringLiteral("motor"))));
}

// Backslashes are doubled before quotes are escaped, so the backslashes added for quotes are not
// doubled again. Example: O'Brien becomes 'O\'Brien'.
QString conninfoValue(const QString& value) {
    QString quoted = value;
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    quoted.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

}  // namespace kastrel
