// The settings file that says where the register lives, read from real files
// in temporary folders, and the start-up that obeys it.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "DataControls.h"
#include "KastrelTestDb.h"
#include "Modales.h"
#include "RegisterSettings.h"
#include "Uconexion.h"
#include "Udm.h"
#include "Upass.h"

using namespace kastrel;

namespace {

// Inside this helper a failing QVERIFY returns only from the helper. The failure is still
// recorded, but the calling test goes on. Opening for writing replaces any earlier contents.
void write(const QString& path, const QByteArray& text) {
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(text);
}

}  // namespace

class TstAjustes : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // The test's own settings file sits in the temporary folder. The one beside the program is the
    // one start-up finds, and `cleanup` removes it after every test.
    QString conf() const { return dir.filePath(QStringLiteral("Kastrelia.conf")); }
    QString besideProgram() const {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/Kastrelia.conf");
    }

  private slots:
    void cleanup() { QFile::remove(besideProgram()); }

    // An empty expected register means an error naming the key.
    void reads_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("registro");  // "@" stands for the settings folder
        QTest::addColumn<QString>("key");
        // The postgresql rows below add `base` and `usuario` to this common start.
        const QByteArray pg = "[registro]\nmotor=postgresql\nservidor=db.oficina\npuerto=5432\n";
        QTest::newRow("sqlite absoluto")
            << QByteArray("[registro]\nmotor=sqlite\narchivo=/srv/rh/Kastrelia.db\n")
            << "/srv/rh/Kastrelia.db"
            << "";
        // A relative `archivo` is taken from the settings file's folder and `datos/..` is
        // collapsed, so the register becomes the folder plus /rh/Kastrelia.db.
        QTest::newRow("sqlite relativo a los ajustes")
            << QByteArray("[registro]\nmotor=sqlite\narchivo=datos/../rh/Kastrelia.db\n")
            << "@/rh/Kastrelia.db"
            << "";
        // Blanks around "=" and the case of the engine name are accepted. The comma and the eñe
        // stay in the path.
        QTest::newRow("coma y eñe en la ruta")
            << QByteArray("[registro]\nmotor = SQLite\narchivo = /srv/año,2026/K.db\n")
            << "/srv/año,2026/K.db"
            << "";
        // Each value is single-quoted after the "postgresql:" prefix, and connect_timeout=10 is
        // always added at the end.
        QTest::newRow("postgresql")
            << pg + "base=kastrel\nusuario=rh\n"
            << "postgresql:host='db.oficina' port='5432' dbname='kastrel' user='rh' "
               "connect_timeout=10"
            << "";
        // Quotes, blanks and backslashes stay inside their value: no
        // keyword (a password, another host) can be slipped in.
        QTest::newRow("postgresql, valores que no añaden claves")
            << pg + "base=kastrel password=x host=otro\nusuario=o'brien\\\\rh\n"
            << "postgresql:host='db.oficina' port='5432' dbname='kastrel password=x host=otro' "
               "user='o\\'brien\\\\rh' connect_timeout=10"
            << "";
        QTest::newRow("sin motor") << QByteArray("[registro]\narchivo=x.db\n") << ""
                                   << "motor";
        // Keys outside the [registro] section do not count, so the engine is reported missing.
        QTest::newRow("sin sección") << QByteArray("motor=sqlite\narchivo=x.db\n") << ""
                                     << "motor";
        QTest::newRow("sqlite sin archivo") << QByteArray("[registro]\nmotor=sqlite\n") << ""
                                            << "archivo";
        // An empty `archivo` is refused just like a missing one.
        QTest::newRow("archivo vacío") << QByteArray("[registro]\nmotor=sqlite\narchivo=\n") << ""
                                       << "archivo";
        QTest::newRow("motor desconocido")
            << QByteArray("[registro]\nmotor=mysql\narchivo=x.db\n") << ""
            << "motor";
        QTest::newRow("postgresql sin usuario") << pg + "base=kastrel\n"
                                                << ""
                                                << "usuario";
        QTest::newRow("postgresql sin servidor")
            << QByteArray("[registro]\nmotor=postgresql\npuerto=5432\nbase=k\nusuario=rh\n") << ""
            << "servidor";
        // `puerto` must be a number; 70000 is also refused, being above 65535, the largest TCP
        // port.
        QTest::newRow("puerto que no es número")
            << QByteArray(
                   "[registro]\nmotor=postgresql\nservidor=s\npuerto=cinco\nbase=k\n"
                   "usuario=rh\n")
            << ""
            << "puerto";
        QTest::newRow("puerto fuera de rango")
            << QByteArray(
                   "[registro]\nmotor=postgresql\nservidor=s\npuerto=70000\nbase=k\n"
                   "usuario=rh\n")
            << ""
            << "puerto";
    }
    // `settingsFile` always names the file that was read. On success the error is empty and "@" in
    // the expected register is replaced by the folder. On failure the register is empty and the
    // error names both the file and the key in «».
    void reads() {
        QFETCH(QByteArray, text);
        QFETCH(QString, registro);
        QFETCH(QString, key);
        write(conf(), text);
        const RegisterChoice c = readSettingsFile(conf());
        QCOMPARE(c.settingsFile, conf());
        if (key.isEmpty()) {
            QCOMPARE(c.error, QString());
            QCOMPARE(c.registro, QString(registro).replace(u'@', dir.path()));
        } else {
            QVERIFY(!c.ok());
            QCOMPARE(c.registro, QString());
            QVERIFY2(c.error.contains(conf()), qPrintable(c.error));
            QVERIFY2(c.error.contains(QStringLiteral("«%1»").arg(key)), qPrintable(c.error));
        }
    }

    // A folder at the settings path stops the search with this exact message; it does not fall
    // back to the default register.
    void unreadableFileNamesIt() {
        // A folder where the file should be cannot be read, even by root.
        QTemporaryDir d;
        const QString file = d.filePath(QStringLiteral("Kastrelia.conf"));
        QVERIFY(QDir().mkpath(file));
        const RegisterChoice c =
            chooseRegister({d.path()}, QStringLiteral("Kastrelia.conf"), QStringLiteral("/def.db"));
        QVERIFY(!c.ok());
        QCOMPARE(c.error, QStringLiteral("No se puede leer el archivo de ajustes %1.").arg(file));
    }

    // Which of three folders decides: the first that holds a file, even a
    // broken one; none gives the default. A register at the default path
    // (beside the program) comes right after the program's own settings.
    void lookupOrder_data() {
        QTest::addColumn<QList<bool>>("present");  // folder holds a file
        QTest::addColumn<QList<bool>>("broken");
        QTest::addColumn<bool>("registerBeside");
        QTest::addColumn<int>("decides");  // -1: the default register
        // No folder holds a broken file.
        const QList<bool> fine{0, 0, 0};
        QTest::newRow("ninguno") << QList<bool>{0, 0, 0} << fine << false << -1;
        QTest::newRow("sólo el del sistema") << QList<bool>{0, 0, 1} << fine << false << 2;
        QTest::newRow("usuario antes que sistema") << QList<bool>{0, 1, 1} << fine << false << 1;
        QTest::newRow("junto al programa primero") << QList<bool>{1, 1, 1} << fine << false << 0;
        // The first folder's file lacks `archivo`, yet it still decides: `ok()` is false and the
        // next folder is not tried.
        QTest::newRow("uno roto no cede al siguiente")
            << QList<bool>{1, 1, 0} << QList<bool>{1, 0, 0} << false << 0;
        // An existing register at the default path wins over the user and system settings in
        // folders 1 and 2.
        QTest::newRow("registro propio antes que usuario y sistema")
            << QList<bool>{0, 1, 1} << fine << true << -1;
        QTest::newRow("ajustes propios antes que registro propio")
            << QList<bool>{1, 0, 1} << fine << true << 0;
    }
    void lookupOrder() {
        QFETCH(QList<bool>, present);
        QFETCH(QList<bool>, broken);
        QFETCH(bool, registerBeside);
        QFETCH(int, decides);
        QTemporaryDir d;
        // The default register lies in folder 0, the one that plays the program's folder.
        const QString defaultRegister = d.filePath(QStringLiteral("0/Kastrelia.db"));
        QStringList folders;
        for (int i = 0; i < 3; ++i) {
            folders << d.filePath(QString::number(i));
            QDir().mkpath(folders.last());
            if (!present[i]) continue;
            // A broken file lacks `archivo`. A good one names r<i>.db, which resolves inside its
            // own folder.
            write(folders.last() + QStringLiteral("/Kastrelia.conf"),
                  broken[i]
                      ? QByteArray("[registro]\nmotor=sqlite\n")
                      : "[registro]\nmotor=sqlite\narchivo=r" + QByteArray::number(i) + ".db\n");
        }
        // An empty file is enough for the default register to count as present.
        if (registerBeside) write(defaultRegister, "");
        const RegisterChoice c =
            chooseRegister(folders, QStringLiteral("Kastrelia.conf"), defaultRegister);
        if (decides < 0) {
            QCOMPARE(c.error, QString());
            QCOMPARE(c.registro, defaultRegister);
            QCOMPARE(c.settingsFile, QString());
            return;
        }
        QCOMPARE(c.settingsFile, folders[decides] + QStringLiteral("/Kastrelia.conf"));
        QCOMPARE(c.ok(), !broken[decides]);
        if (c.ok()) QCOMPARE(c.registro, folders[decides] + QStringLiteral("/r%1.db").arg(decides));
    }

    // The variable is restored right after `settingsFolders` and before any check, so a failing
    // QCOMPARE, which returns from the test, cannot leave it changed. The third folder is not
    // checked here.
    void userFolderFollowsXdg() {
        QTemporaryDir home;
        const QByteArray old = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
        const QStringList folders = settingsFolders(QStringLiteral("/opt/k"));
        qputenv("XDG_CONFIG_HOME", old);
        QCOMPARE(folders.size(), 3);
        QCOMPARE(folders[0], QStringLiteral("/opt/k"));
        QCOMPARE(folders[1], home.path() + QStringLiteral("/Kastrel"));
    }

    // The program beside a settings file opens the register it names, from
    // any working folder; without one, the file beside it as before.
    void startupOpensNamedRegister() {
        QTemporaryDir other;
        testdb::create(other.filePath(QStringLiteral("Oficina.db")), testdb::smallRegister());
        // The settings name the register by a path relative to the program's folder. The working
        // folder is then moved to the temporary folder, so only a resolution against the settings
        // file's folder finds Oficina.db.
        const QString relative =
            QDir(QCoreApplication::applicationDirPath()).relativeFilePath(other.path());
        write(besideProgram(),
              "[registro]\nmotor=sqlite\narchivo=" + relative.toUtf8() + "/Oficina.db\n");
        QDir::setCurrent(QDir::tempPath());
        Connection c;
        QVERIFY(AbrirConexion(c, QStringLiteral("Kastrelia"), QString(), QStringLiteral("kiw572")));
        QCOMPARE(c.path(), other.filePath(QStringLiteral("Oficina.db")));

        // Without the settings file, the register beside the executable is the one opened.
        QFile::remove(besideProgram());
        testdb::create(testdb::besideExecutable());
        QVERIFY(AbrirConexion(c, QStringLiteral("Kastrelia"), QString(), QString()));
        QCOMPARE(c.path(), testdb::besideExecutable());
    }

    // A settings file that cannot be used: its own message, then the
    // connection message, and an empty login list.
    void brokenSettingsAtStartup() {
        // A valid register lies beside the program, but the settings name an unknown engine, so it
        // is not opened. Two boxes result, the settings one first, and the login list stays empty.
        testdb::create(testdb::besideExecutable(), testdb::smallRegister());
        write(besideProgram(), "[registro]\nmotor=access\n");
        dm = new Tdm;
        const QStringList boxes = modales::cajas([] { PasswordDlg = new TPasswordDlg; });
        QCOMPARE(boxes.size(), 2);
        QVERIFY2(boxes[0].contains(besideProgram()) && boxes[0].contains(QStringLiteral("«motor»")),
                 qPrintable(boxes[0]));
        QCOMPARE(boxes[1], QStringLiteral("Error de conexión con la BD"));
        QVERIFY(!dm->Conector.Connected());
        QCOMPARE(PasswordDlg->DBLookupComboBox1->count(), 0);
        // The dialog and data module are deleted and their global pointers cleared, so nothing
        // later reaches the freed objects.
        delete PasswordDlg;
        PasswordDlg = nullptr;
        delete dm;
        dm = nullptr;
    }
};

QTEST_MAIN(TstAjustes)
#include "tst_ajustes.moc"
