#include "XlsxExport.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "WriteProblem.h"

namespace kastrel {

namespace {

// Progress is reported in steps: a callback per row would cost more than the
// row itself.
constexpr int kProgressStep = 512;

// A workbook being filled. Dropped unwritten on failure or cancel; the
// library leaves the sheet's row spill file open then, so it is closed here.
class PendingWorkbook {
  public:
    explicit PendingWorkbook(lxw_workbook *wb) : wb(wb) {}
    PendingWorkbook(const PendingWorkbook &) = delete;
    PendingWorkbook &operator=(const PendingWorkbook &) = delete;
    ~PendingWorkbook() {
        if (!wb) return;
        if (sheet && sheet->optimize_tmpfile) {
            fclose(sheet->optimize_tmpfile);
            sheet->optimize_tmpfile = nullptr;
        }
        lxw_workbook_free(wb);
    }
    explicit operator bool() const { return wb != nullptr; }
    lxw_worksheet *addSheet() { return sheet = workbook_add_worksheet(wb, nullptr); }
    // Writes the file; the workbook is freed whatever the outcome.
    lxw_error close() { return workbook_close(std::exchange(wb, nullptr)); }

  private:
    lxw_workbook *wb;
    lxw_worksheet *sheet = nullptr;
};

[[noreturn]] void fail(const QString &path, const QString &reason) {
    throw ExportError(QStringLiteral("No se pudo guardar la hoja de cálculo «%1»: %2")
                          .arg(QDir::toNativeSeparators(path), reason));
}

QString lxwReason(lxw_error error) { return QString::fromUtf8(lxw_strerror(error)); }

bool isNumber(const QVariant &v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Double:
        case QMetaType::Float:
            return true;
        default:
            return false;
    }
}

lxw_error writeCell(lxw_worksheet *ws, lxw_row_t row, lxw_col_t col, const QVariant &v) {
    if (v.isNull()) return LXW_NO_ERROR;
    if (v.typeId() == QMetaType::Bool)
        return worksheet_write_boolean(ws, row, col, v.toBool(), nullptr);
    if (isNumber(v)) {
        const double d = v.toDouble();
        // The file format has no place for NaN or infinity.
        if (!std::isfinite(d)) return LXW_NO_ERROR;
        return worksheet_write_number(ws, row, col, d, nullptr);
    }
    const QByteArray text = v.toString().toUtf8();
    return worksheet_write_string(ws, row, col, text.constData(), nullptr);
}

void checkCell(lxw_error error, const QString &path, int row, int col) {
    if (error == LXW_NO_ERROR) return;
    if (error == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
        fail(path, QStringLiteral("el texto de la fila %1, columna %2 pasa de 32 767 caracteres")
                       .arg(row + 1)
                       .arg(col + 1));
    fail(path,
         QStringLiteral("fila %1, columna %2: %3").arg(row + 1).arg(col + 1).arg(lxwReason(error)));
}

std::filesystem::path fsPath(const QString &name) {
    return std::filesystem::path(name.toStdU16String());
}

}  // namespace

namespace {

// Rows handed over by index, for the SheetSource entry.
class IndexedRows : public SheetStream {
  public:
    explicit IndexedRows(const SheetSource &source) : source(source) {}
    int columnCount() const override { return source.columnCount(); }
    QString title(int column) const override { return source.title(column); }
    bool next(QVariantList &row) override {
        if (at >= source.rowCount()) return false;
        row.resize(source.columnCount());
        for (int c = 0; c < row.size(); ++c) row[c] = source.value(at, c);
        ++at;
        return true;
    }

  private:
    const SheetSource &source;
    int at = 0;
};

bool writeWorkbook(const QString &path, SheetStream &rows, int total,
                   const ExportProgress &progress) {
    // A link to a file is followed, so that the linked file is what gets
    // replaced rather than the link.
    const QFileInfo given(path);
    const QFileInfo target(given.isSymLink() && given.exists() ? given.canonicalFilePath() : path);
    if (target.isDir()) fail(path, QStringLiteral("ya hay una carpeta con ese nombre"));

    const int columns = rows.columnCount();
    if (columns > LXW_COL_MAX)
        fail(path, QStringLiteral("la lista tiene más columnas de las que admite una hoja (%1)")
                       .arg(LXW_COL_MAX));
    auto tooManyRows = [&] {
        fail(path, QStringLiteral("la lista tiene más filas de las que admite una hoja (%1)")
                       .arg(LXW_ROW_MAX - 1));
    };
    if (total < -1 || qint64(total) + 1 > LXW_ROW_MAX) tooManyRows();

    // The workbook goes to a file of its own beside the target and replaces
    // it only when complete, so a failure never leaves a half-written file.
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.~kastrel-XXXXXX.xlsx"));
    if (!temp.open()) fail(path, whyCannotWrite(target.absoluteFilePath()));
    temp.close();

    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;  // rows go to disk as they are written
    PendingWorkbook workbook(
        workbook_new_opt(QFile::encodeName(temp.fileName()).constData(), &options));
    if (!workbook) fail(path, QStringLiteral("no se pudo crear el libro"));
    lxw_worksheet *sheet = workbook.addSheet();
    if (!sheet) fail(path, QStringLiteral("no se pudo crear la hoja"));
    worksheet_set_portrait(sheet);

    for (int c = 0; c < columns; ++c)
        checkCell(writeCell(sheet, 0, lxw_col_t(c), rows.title(c)), path, 0, c);
    QVariantList row;
    int r = 0;
    for (;; ++r) {
        if (progress && r % kProgressStep == 0 && !progress(r, total)) return false;
        if (!rows.next(row)) break;
        if (qint64(r) + 2 > LXW_ROW_MAX) tooManyRows();
        for (int c = 0; c < columns && c < row.size(); ++c)
            checkCell(writeCell(sheet, lxw_row_t(r + 1), lxw_col_t(c), row[c]), path, r + 1, c);
    }
    if (progress && !progress(r, total < 0 ? r : total)) return false;
    const lxw_error closed = workbook.close();
    if (closed != LXW_NO_ERROR)
        fail(path,
             QStringLiteral("no se pudo completar el libro.\nDetalle: %1").arg(lxwReason(closed)));

    // Keep the permissions of the file being replaced; a new file gets the
    // usual ones rather than the temporary file's private ones.
    temp.setPermissions(target.exists()
                            ? QFile::permissions(path)
                            : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                  QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
    std::error_code error;
    std::filesystem::rename(fsPath(temp.fileName()), fsPath(target.absoluteFilePath()), error);
    if (error)
        fail(path, whyCannotWrite(target.absoluteFilePath()) + QStringLiteral("\nDetalle: ") +
                       QString::fromLocal8Bit(error.message().c_str()));
    temp.setAutoRemove(false);
    return true;
}

}  // namespace

bool exportXlsx(const QString &path, const SheetSource &source, const ExportProgress &progress) {
    IndexedRows rows(source);
    return writeWorkbook(path, rows, source.rowCount(), progress);
}

bool exportXlsx(const QString &path, SheetStream &rows, const ExportProgress &progress) {
    return writeWorkbook(path, rows, -1, progress);
}

}  // namespace kastrel
