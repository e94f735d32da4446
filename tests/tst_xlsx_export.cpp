// The spreadsheet export, read back from the real .xlsx (a zip of XML parts).

#include <QtTest>

#include "Candidatos.h"
#include "DataSetSheet.h"
#include "KastrelTestDb.h"
#include "XlsxExport.h"
#include "XlsxReadBack.h"

using xlsxread::Cell;
using xlsxread::sheetRows;
using xlsxread::zipMember;

namespace {

// Rows held in memory; a row index listed in `failAt` throws like a dataset
// that loses its connection half-way.
struct TableSource : kastrel::SheetSource {
    QStringList titles;
    QList<QVariantList> rows;
    // -1 means no row fails.
    int failAt = -1;
    // -1 means the real row count; any other value is reported as rowCount without holding the
    // rows.
    int fakeRowCount = -1;

    int columnCount() const override { return int(titles.size()); }
    QString title(int c) const override { return titles.at(c); }
    int rowCount() const override { return fakeRowCount >= 0 ? fakeRowCount : int(rows.size()); }
    QVariant value(int r, int c) const override {
        // The throw comes before any value is read, half-way through the export.
        if (r == failAt) throw std::runtime_error("conexión perdida");
        return rows.at(r).at(c);
    }
};

TableSource candidates() {
    TableSource s;
    s.titles = kastrel::columnasCandidatos();
    // Twelve values per row, matching the twelve titles: numbers of three kinds, accented and
    // markup-like text, nulls, blank strings and booleans.
    s.rows = {
        {1, "JUAN", "GARCÍA", "NÚÑEZ", "CHOFER", "GRUPO DE SERVICIOS", "DIRECCIÓN GENERAL",
         "ANA PÉREZ", "DIRECTORA", "ZEB ESTATAL", true, false},
        {qlonglong(2), "PEDRO & HIJOS <x>", "O'BRIEN", QVariant(), QVariant(),
         "GRUPO ADMINISTRATIVO", QVariant(), QVariant(), QVariant(), "ZEB ESTATAL", false, true},
        {3.5, "  ", "", "", "", "", "", "", "", " ", false, false}};
    return s;
}

QByteArray readFile(const QString &path) {
    QFile f(path);
    // An unreadable file gives an empty array, which failureKeepsEarlierFile rejects.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TstXlsxExport : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString path(const QString &name) const { return dir.filePath(name); }

    // An earlier export stands at the target; a failed one must keep it.
    QString earlierFile(const QString &name) {
        const QString target = path(name);
        TableSource old = candidates();
        // One data row, so the earlier file reads back as 2 rows against the full export's 4.
        old.rows.resize(1);
        // QVERIFY returns from its function on failure, so it sits in a void lambda while
        // earlierFile returns a QString.
        [&] { QVERIFY(kastrel::exportXlsx(target, old)); }();
        return target;
    }

    void verifyOnlyTarget(const QString &name) {
        // Hidden files are listed too, so a leftover temporary file beside the target shows up.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    }

  private slots:
    void init() { QVERIFY(dir.isValid()); }
    void cleanup() {
        // Only files are removed; unwritableTargets removes its own folder.
        for (const QString &f : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(dir.filePath(f));
    }

    void cellsKeepTheirTypes() {
        const TableSource source = candidates();
        QList<int> seen;
        const QString target = path("lista.xlsx");
        // The callback answers true only when the total is 3, so a wrong total makes the export
        // stop and return false.
        QVERIFY(kastrel::exportXlsx(target, source, [&](int done, int total) {
            seen.append(done);
            return total == 3;
        }));
        // The last progress call reports all three rows done.
        QCOMPARE(seen.last(), 3);
        verifyOnlyTarget("lista.xlsx");

        const auto rows = sheetRows(target);
        // One title row plus the three data rows.
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0].size(), 12);
        for (int c = 0; c < 12; ++c) {
            QCOMPARE(rows[0][c].type, QStringLiteral("inlineStr"));  // text cell
            QCOMPARE(rows[0][c].text, kastrel::columnasCandidatos().at(c));
        }
        QCOMPARE(rows[0][0].ref, QStringLiteral("A1"));
        QCOMPARE(rows[0][11].ref, QStringLiteral("L1"));

        const auto &first = rows[1];
        QCOMPARE(first[0].ref, QStringLiteral("A2"));
        QCOMPARE(first[0].type, QString());  // a number has no type attribute
        QCOMPARE(first[0].text, QStringLiteral("1"));
        QCOMPARE(first[2].type, QStringLiteral("inlineStr"));
        QCOMPARE(first[2].text, QStringLiteral("GARCÍA"));
        QCOMPARE(first[10].type, QStringLiteral("b"));
        // Booleans are written as type b with 1 or 0.
        QCOMPARE(first[10].text, QStringLiteral("1"));
        QCOMPARE(first[11].type, QStringLiteral("b"));
        QCOMPARE(first[11].text, QStringLiteral("0"));

        // Nulls leave the cell out; markup-like text and quotes survive.
        const auto &second = rows[2];
        QStringList refs;
        for (const Cell &c : second) refs << c.ref;
        // Row 2 has nulls in columns 3, 4, 6, 7 and 8, so D3, E3, G3, H3 and I3 are missing.
        QCOMPARE(refs, QStringList({"A3", "B3", "C3", "F3", "J3", "K3", "L3"}));
        QCOMPARE(second[1].text, QStringLiteral("PEDRO & HIJOS <x>"));
        QCOMPARE(second[2].text, QStringLiteral("O'BRIEN"));
        QCOMPARE(rows[3][0].text, QStringLiteral("3.5"));
        // Text made only of spaces is kept as it is.
        QCOMPARE(rows[3][1].text, QStringLiteral("  "));

        const QByteArray sheet = zipMember(target, "xl/worksheets/sheet1.xml");
        QVERIFY(sheet.contains("orientation=\"portrait\""));
    }

    void emptyListGivesTitlesOnly() {
        TableSource source = candidates();
        source.rows.clear();
        const QString target = path("vacia.xlsx");
        QVERIFY(kastrel::exportXlsx(target, source));
        const auto rows = sheetRows(target);
        // Only the title row, still with all twelve titles.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].size(), 12);
    }

    void replacesAnEarlierFile() {
        const QString target = earlierFile("lista.xlsx");
        QVERIFY(kastrel::exportXlsx(target, candidates()));
        // The one-row earlier file became the full four-row list, with nothing else left beside
        // it.
        QCOMPARE(sheetRows(target).size(), 4);
        verifyOnlyTarget("lista.xlsx");
    }

    void replacesTheFileALinkPointsTo() {
        const QString target = earlierFile("lista.xlsx");
        QVERIFY(QFile::link(target, path("enlace.xlsx")));
        // Exporting through the link writes the file it points to and leaves the link a link.
        QVERIFY(kastrel::exportXlsx(path("enlace.xlsx"), candidates()));
        QVERIFY(QFileInfo(path("enlace.xlsx")).isSymLink());
        QCOMPARE(sheetRows(target).size(), 4);
    }

    // Every way of failing leaves the earlier file byte for byte and no
    // temporary file behind.
    void failureKeepsEarlierFile_data() {
        QTest::addColumn<int>("failAt");
        QTest::addColumn<int>("fakeRowCount");
        QTest::addColumn<QString>("longText");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("message");
        // The expected message is only a part the error text must contain.
        QTest::newRow("fila que falla") << 1 << -1 << QString() << false << "conexión perdida";
        // 40000 characters is over the 32 767 limit.
        QTest::newRow("texto demasiado largo")
            << -1 << -1 << QString(40000, u'x') << false << "pasa de 32 767 caracteres";
        // Only the claimed count is large, so the count alone must cause the error.
        QTest::newRow("demasiadas filas") << -1 << 2000000 << QString() << false << "más filas";
        QTest::newRow("cancelada") << -1 << -1 << QString() << true << QString();
    }

    void failureKeepsEarlierFile() {
        QFETCH(int, failAt);
        QFETCH(int, fakeRowCount);
        QFETCH(QString, longText);
        QFETCH(bool, cancel);
        QFETCH(QString, message);
        const QString target = earlierFile("lista.xlsx");
        const QByteArray before = readFile(target);
        QVERIFY(!before.isEmpty());

        TableSource source = candidates();
        source.failAt = failAt;
        source.fakeRowCount = fakeRowCount;
        // The long text replaces a text cell of the third data row.
        if (!longText.isEmpty()) source.rows[2][1] = longText;
        QString error;
        // Starts true, so the cancel case proves the export itself returned false.
        bool written = true;
        try {
            written = kastrel::exportXlsx(target, source, [&](int, int) { return !cancel; });
        } catch (const kastrel::ExportError &e) {
            error = e.message();
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        if (cancel) {
            QVERIFY(!written);
        } else {
            // Without an exception error stays empty, which contains no non-empty message, so the
            // check fails.
            QVERIFY2(error.contains(message), qPrintable(error));
        }
        // The earlier file must be unchanged byte for byte.
        QCOMPARE(readFile(target), before);
        verifyOnlyTarget("lista.xlsx");
    }

    // kastrel-admin streams the list from the statement, the screen writes
    // its open dataset: the same register must give the same cells.
    void streamedListMatchesTheScreens() {
        // The appended UPDATE marks one employee as chosen.
        testdb::TempDatabase db(testdb::fixture(QStringLiteral("candidatos.sql")) +
                                QStringLiteral(";UPDATE Empleados SET Elegido = 1 WHERE ide = 4"));
        kastrel::Connection c;
        c.Open(db.path());
        kastrel::Query q(&c);
        q.setSQL(kastrel::sentenciaInicialCandidatos());
        q.Open();
        // The same query feeds both sheets: the open dataset here, and its SQL run again by
        // QuerySheetStream on the same connection.
        const kastrel::DataSetSheet shown(q, kastrel::columnasCandidatos());
        QVERIFY(kastrel::exportXlsx(path("pantalla.xlsx"), shown));
        kastrel::QuerySheetStream streamed(c, q.SQL(), kastrel::columnasCandidatos());
        QVERIFY(kastrel::exportXlsx(path("herramienta.xlsx"), streamed));
        // The stream must read as many rows as the dataset holds.
        QCOMPARE(streamed.rowsRead(), q.RecordCount());
        const auto a = sheetRows(path("pantalla.xlsx")), b = sheetRows(path("herramienta.xlsx"));
        QCOMPARE(a.size(), q.RecordCount() + 1);
        QCOMPARE(b.size(), a.size());
        for (int r = 0; r < a.size(); ++r)
            for (int col = 0; col < 12; ++col) {
                // Cells are found by column, not list position, since a null leaves its cell out.
                const auto x = xlsxread::cellAt(a[r], col), y = xlsxread::cellAt(b[r], col);
                QVERIFY2(x.type == y.type && x.text == y.text,
                         qPrintable(QStringLiteral("%1: %2/%3 %4/%5")
                                        .arg(x.ref, x.type, y.type, x.text, y.text)));
            }
    }

    void unwritableTargets_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        QTest::newRow("carpeta en el camino") << "carpeta"
                                              << "ya hay una carpeta";
        QTest::newRow("carpeta inexistente") << "no/existe.xlsx"
                                             << "no existe la carpeta";
        // The folder is there but takes no files: say that, not "no such file".
        QTest::newRow("carpeta que no admite archivos")
            << "/proc/lista.xlsx"
            << "no se pueden crear archivos en la carpeta «/proc»";
    }

    void unwritableTargets() {
        QFETCH(QString, target);
        QFETCH(QString, message);
        QVERIFY(QDir(dir.path()).mkpath("carpeta"));
        try {
            // Relative targets go inside the temporary folder; the absolute /proc path is used as
            // it is.
            kastrel::exportXlsx(QDir::isAbsolutePath(target) ? target : path(target), candidates());
            // Reached only if no exception was thrown.
            QFAIL("the export should have failed");
        } catch (const kastrel::ExportError &e) {
            QVERIFY2(e.message().startsWith("No se pudo guardar la hoja de cálculo"),
                     qPrintable(e.message()));
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        QVERIFY(QFileInfo(path("carpeta")).isDir());
        // The folder in the way stays a folder, empty, and no file is left in the temporary
        // folder.
        QVERIFY(QDir(path("carpeta")).isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        // Removed here because cleanup deletes only files.
        QDir(path("carpeta")).removeRecursively();
    }
};

QTEST_GUILESS_MAIN(TstXlsxExport)
#include "tst_xlsx_export.moc"
