/*
 * Explains in Spanish why a file cannot be written. It checks the folder and the path first, then,
 * on Unix, tries to create and remove a probe file in the folder and maps the resulting errno to a
 * cause. Only after that does it fall back to permission bits, and finally to a generic message.
 */
#include "WriteProblem.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace kastrel {

QString whyCannotWrite(const QString& path) {
    const QFileInfo file(path);
    const QString folder = QDir::toNativeSeparators(file.absolutePath());
    const QFileInfo dir(file.absolutePath());
    if (!dir.exists()) return QStringLiteral("no existe la carpeta «%1»").arg(folder);
    if (!dir.isDir()) return QStringLiteral("«%1» no es una carpeta").arg(folder);
    if (file.isDir())
        return QStringLiteral("«%1» es una carpeta").arg(QDir::toNativeSeparators(path));
    int error = 0;
#ifdef Q_OS_UNIX
    // mkstemp fills in the XXXXXX part with a unique name, so no existing file is touched, and the
    // probe file is closed and removed at once.
    QByteArray probe = QFile::encodeName(dir.absoluteFilePath() + "/.~kastrel-XXXXXX");
    const int fd = mkstemp(probe.data());
    if (fd >= 0) {
        close(fd);
        unlink(probe.constData());
    } else {
        error = errno;
    }
#endif
    // Off Unix, error stays 0, so only the checks that follow the switch decide the message.
    switch (error) {
        case EACCES:
        case EPERM:
            return QStringLiteral("no hay permiso para escribir en la carpeta «%1»").arg(folder);
#ifdef Q_OS_UNIX
        case EROFS:
            return QStringLiteral("la carpeta «%1» está en un disco de sólo lectura").arg(folder);
        case ENOSPC:
        case EDQUOT:
            return QStringLiteral("el disco de la carpeta «%1» está lleno").arg(folder);
#endif
        case 0:
            break;
        default:
            return QStringLiteral("no se pueden crear archivos en la carpeta «%1»").arg(folder);
    }
    // The file's own permission is checked only after the folder has accepted a new file.
    if (file.exists() && !file.isWritable())
        return QStringLiteral("no hay permiso para escribir en el archivo «%1»")
            .arg(QDir::toNativeSeparators(path));
    if (!dir.isWritable())
        return QStringLiteral("no hay permiso para escribir en la carpeta «%1»").arg(folder);
    return QStringLiteral("no se pudo escribir en la carpeta «%1»").arg(folder);
}

}  // namespace kastrel
