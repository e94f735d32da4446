#pragma once

#include <QString>

namespace kastrel {

// Why a file cannot be written at path, in Spanish, found by trying to make
// a file in its folder: the folder is missing, not a folder, read-only, full,
// or takes no new files (like /proc). For messages after a failed write; the
// text of the platform would name the wrong cause or speak English.
QString whyCannotWrite(const QString& path);

}  // namespace kastrel
