// The Debian package, unpacked into a temporary root with dpkg-deb (nothing
// is installed on the machine): its layout, its programs run where they lie,
// and the program started against a register its settings name.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "AdminTool.h"
#include "RegisterSettings.h"

// Everything is unpacked once into root, and each test reads paths under it. Slots run in
// declaration order, and programShowsLogin requires the register that adminWorksWhereItLies
// creates.
class TstPaquete : public QObject {
    Q_OBJECT
    QTemporaryDir root;

    // Maps a path inside the package to its place under the temporary root.
    QString at(const QString& path) const { return root.filePath(path); }
    // Where an installed register would lie; it exists only once adminWorksWhereItLies has made
    // it.
    QString register_() const { return at(QStringLiteral("var/lib/kastrel/Kastrelia.db")); }

  private slots:
    void initTestCase() {
        QVERIFY(root.isValid());
        // dpkg-deb -x only extracts the files into root. KASTREL_PAQUETE is a build-time macro
        // holding the package path.
        const auto r =
            admintool::run(QStringLiteral("dpkg-deb"),
                           {QStringLiteral("-x"), QStringLiteral(KASTREL_PAQUETE), root.path()});
        QVERIFY2(r.code == 0, qPrintable(r.err));
    }

    void layout_data() {
        QTest::addColumn<QString>("path");
        // Each path is also its row's tag, so a failure names the missing file.
        for (const char* p :
             {"usr/bin/Kastrel", "usr/bin/kastrel-admin", "usr/share/kastrel/Reportes/cedula4.fr3",
              "usr/share/kastrel/Reportes/ceduadmin.fr3", "usr/share/kastrel/Reportes/jefes.fr3",
              "usr/share/kastrel/Reportes/blanco.fr3", "usr/share/applications/kastrel.desktop",
              "usr/share/icons/hicolor/scalable/apps/kastrel.svg",
              "usr/share/man/man1/kastrel-admin.1.gz", "usr/share/doc/kastrel/copyright"})
            QTest::newRow(p) << QString::fromLatin1(p);
    }
    void layout() {
        QFETCH(QString, path);
        QVERIFY2(QFileInfo(at(path)).isFile(), qPrintable(path));
    }

    void menuEntry() {
        QFile f(at(QStringLiteral("usr/share/applications/kastrel.desktop")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Compared as whole lines, so a key with trailing text or a different value does not
        // match.
        const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
        QVERIFY(lines.contains(QStringLiteral("Name=Kastrel")));
        QVERIFY(lines.contains(QStringLiteral("Categories=Office;")));
        QVERIFY(lines.contains(QStringLiteral("Exec=Kastrel")));
        QVERIFY(lines.contains(QStringLiteral("Icon=kastrel")));
    }

    // The package's own settings name the shared register, and say so to
    // the reader the program uses.
    void systemSettings() {
        const auto c = kastrel::readSettingsFile(at(QStringLiteral("etc/kastrel/Kastrelia.conf")));
        QCOMPARE(c.error, QString());
        QCOMPARE(c.registro, QStringLiteral("/var/lib/kastrel/Kastrelia.db"));
        // Runs before adminWorksWhereItLies, so this sees the tree exactly as unpacked.
        QVERIFY(!QFileInfo::exists(register_()));  // the package makes no register
    }

    void versions_data() {
        QTest::addColumn<QString>("program");
        QTest::newRow("kastrel-admin") << QStringLiteral("kastrel-admin");
        QTest::newRow("Kastrel") << QStringLiteral("Kastrel");
    }
    void versions() {
        QFETCH(QString, program);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With both removed, --version must print and exit before any window system is needed.
        env.remove(QStringLiteral("DISPLAY"));  // answered without any window system
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        p.setProcessEnvironment(env);
        p.start(at(QStringLiteral("usr/bin/") + program), {QStringLiteral("--version")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        // String literals concatenate at compile time, so the expected text is the program name, a
        // space, KASTREL_VERSION and a newline, with nothing else on stdout.
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()),
                 program + QStringLiteral(" " KASTREL_VERSION "\n"));
    }

    // The unpacked tool makes a register and finds the installed templates
    // (there is no Reportes folder beside it).
    void adminWorksWhereItLies() {
        // mkpath also succeeds when the directory already exists.
        QVERIFY(QDir().mkpath(at(QStringLiteral("var/lib/kastrel"))));
        const QString admin = at(QStringLiteral("usr/bin/kastrel-admin"));
        auto r =
            admintool::run(admin, {QStringLiteral("init"), register_(), QStringLiteral("--demo")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(QFileInfo(register_()).size() > 0);
        // No Reportes folder sits beside the tool, so the PDF below can only come from the
        // installed templates.
        QVERIFY(!QFileInfo::exists(at(QStringLiteral("usr/bin/Reportes"))));
        const QString pdf = at(QStringLiteral("blanco.pdf"));
        r = admintool::run(admin, {QStringLiteral("cedulas"), QStringLiteral("--blanco"),
                                   QStringLiteral("--pdf"), pdf});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // A result over 1000 bytes shows a rendered document rather than an empty file.
        QVERIFY(QFileInfo(pdf).size() > 1000);
    }

    // The unpacked program, on a virtual display of its own, with a settings
    // file beside it naming the register by a path relative to itself: the
    // login dialog shows (a failed connection would stop at a message box
    // before it).
    void programShowsLogin() {
        QVERIFY(QFileInfo::exists(register_()));
        QFile conf(at(QStringLiteral("usr/bin/Kastrelia.conf")));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        // The path is relative to usr/bin, so it resolves to var/lib/kastrel/Kastrelia.db under
        // root.
        conf.write("[registro]\nmotor=sqlite\narchivo=../../var/lib/kastrel/Kastrelia.db\n");
        conf.close();

        QProcess xvfb;
        // With -displayfd 1, Xvfb picks a free display number itself and writes it on stdout.
        xvfb.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("1280x1024x24")});
        QVERIFY(xvfb.waitForStarted());
        QByteArray number;
        // Output is accumulated until the newline ends the number.
        QTRY_VERIFY_WITH_TIMEOUT((number += xvfb.readAllStandardOutput()).contains('\n'), 30000);
        // For example, output "5\n" becomes the display ":5".
        const QString display = u':' + QString::fromLatin1(number.trimmed());

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // Points the per-user configuration directory inside root.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), at(QStringLiteral("config")));
        QProcess program;
        program.setProcessEnvironment(env);
        // A working directory away from usr/bin means a path resolved against the current
        // directory would not find the register.
        program.setWorkingDirectory(QDir::tempPath());
        program.start(at(QStringLiteral("usr/bin/Kastrel")), {});
        QVERIFY(program.waitForStarted());

        // xwininfo -root -tree lists every window on the display with its title.
        auto titles = [&] {
            QProcess w;
            w.setProcessEnvironment(env);
            w.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
            w.waitForFinished(10000);
            return QString::fromUtf8(w.readAllStandardOutput());
        };
        QString seen;
        // Polls for up to 60 s, stopping as soon as the login title shows or the program has
        // exited.
        QTRY_VERIFY2_WITH_TIMEOUT((seen = titles()).contains(QStringLiteral("Sistema de Gesti")) ||
                                      program.state() == QProcess::NotRunning,
                                  qPrintable(seen), 60000);
        // Read before kill(), which would change the state.
        const bool running = program.state() == QProcess::Running;
        program.kill();
        program.waitForFinished();
        xvfb.kill();
        xvfb.waitForFinished();
        // If the program had already exited, its stderr is shown as the failure message.
        QVERIFY2(running, program.readAllStandardError().constData());
        QVERIFY2(seen.contains(QStringLiteral("Sistema de Gesti")), qPrintable(seen));
    }
};

QTEST_MAIN(TstPaquete)
#include "tst_paquete.moc"
