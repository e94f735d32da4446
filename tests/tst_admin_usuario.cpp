// kastrel-admin usuario and init as an administrator runs them: the built
// program on a real register, the password fed through a pipe or typed on a
// real pseudo-terminal.

#include <poll.h>
#include <pty.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QtTest>

#include "AdminTool.h"
#include "KastrelTestDb.h"

using admintool::Run;

namespace {

// Runs the built tool with "usuario" put before the given arguments and hands it `input`, so each
// test passes only the options and the name.
Run withInput(const QStringList& args, const QByteArray& input) {
    return admintool::run(admintool::path(), QStringList{QStringLiteral("usuario")} + args, input);
}

// The tool on a terminal of its own; each line is typed after the prompt
// that asks for it. Gives everything the terminal showed and the exit code.
QPair<QByteArray, int> onTerminal(const QStringList& args, const QList<QByteArray>& lines) {
    // `startOnTerminal` sets this to the terminal end that the test reads the prompts from and
    // types into.
    int fd = -1;
    const pid_t pid = admintool::startOnTerminal(admintool::path(),
                                                 QStringList{QStringLiteral("usuario")} + args, fd);
    QByteArray shown;
    // Adds the terminal's output to `shown` until `wanted` appears, 20 seconds pass or a read
    // gives nothing more. The 200 ms poll lets the deadline be checked even while the tool prints
    // nothing.
    auto readFor = [&](const QByteArray& wanted) {
        QElapsedTimer t;
        t.start();
        char buf[512];
        while (!shown.contains(wanted) && t.elapsed() < 20000) {
            pollfd ready{fd, POLLIN, 0};
            if (poll(&ready, 1, 200) == 0) continue;
            const ssize_t n = read(fd, buf, sizeof buf);
            // Once the tool has closed its side of the terminal, the read returns 0 or an error,
            // and waiting stops there.
            if (n <= 0) break;
            shown.append(buf, n);
        }
    };
    // The first line is typed only after the first password prompt has been shown.
    readFor("Contraseña para");
    for (int i = 0; i < lines.size(); ++i) {
        // Only the second line waits, for the "Repita" prompt. Any lines after it are typed at
        // once.
        if (i == 1) readFor("Repita");
        write(fd, lines[i].constData(), size_t(lines[i].size()));
    }
    int status = 0;
    // This text never appears, so the read goes on until the tool's side closes or the 20 seconds
    // run out, collecting all the remaining output.
    readFor("\x04never");  // everything until the tool ends
    waitpid(pid, &status, 0);
    close(fd);
    // A tool that did not end normally, such as one killed by a signal, gives -1 instead of an
    // exit code.
    return {shown, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// Each user as "name=password" in key order, so a comparison checks the names, the passwords and
// the row order at once.
QStringList users(const QString& db) {
    kastrel::Connection c;
    c.Open(db);
    kastrel::Statement st(c, QStringLiteral("SELECT Usuario || '=' || pass FROM "
                                            "Usuarios ORDER BY ide"));
    QStringList out;
    while (st.step()) out << st.string(0);
    return out;
}

}  // namespace

class TstAdminUsuario : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString db;

  private slots:
    // Runs before every test: the register is deleted and rebuilt with the same three users, two
    // of them sharing the name Lucía. Each test therefore starts from rows the earlier tests did
    // not change.
    void init() {
        db = dir.filePath(QStringLiteral("Kastrelia.db"));
        QFile::remove(db);
        testdb::create(db, QStringLiteral("INSERT INTO Usuarios (Usuario, pass) VALUES "
                                          "('admin', 'admin'), ('Lucía', 'a'), ('Lucía', 'b')"));
    }

    // The name carries an eñe, a blank and an apostrophe. Only the newline is taken off the
    // password, so its trailing blank is kept, as the expected list shows.
    void addsAndChangesFromAPipe() {
        Run r = withInput({QStringLiteral("--db"), db, QStringLiteral("Ñoño O'Brien")},
                          "clave con espacios \n");
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.contains(QStringLiteral("añadido")), qPrintable(r.out));
        // A name that is there twice: both rows get it, so it logs in either way.
        r = withInput({QStringLiteral("--db"), db, QStringLiteral("Lucía")}, "nueva\r\n");
        QCOMPARE(r.code, 0);
        QCOMPARE(users(db), QStringList({"admin=admin", "Lucía=nueva", "Lucía=nueva",
                                         "Ñoño O'Brien=clave con espacios "}));
    }

    // On a real terminal the password is asked twice and never echoed. Two different answers end
    // with code 2 and leave the stored password as it was.
    void asksTwiceWithoutEcho() {
        auto [shown, code] = onTerminal({QStringLiteral("--db"), db, QStringLiteral("admin")},
                                        {"S3creta\n", "S3creta\n"});
        QCOMPARE(code, 0);
        QVERIFY2(!shown.contains("S3creta"), shown.constData());
        QCOMPARE(users(db).first(), QStringLiteral("admin=S3creta"));

        std::tie(shown, code) =
            onTerminal({QStringLiteral("--db"), db, QStringLiteral("admin")}, {"uno\n", "dos\n"});
        QCOMPARE(code, 2);
        QVERIFY2(shown.contains("no son iguales"), shown.constData());
        QCOMPARE(users(db).first(), QStringLiteral("admin=S3creta"));
    }

    // Each row pairs arguments and standard input with a piece of the expected error. Empty and
    // 256-character names and passwords all hit the same 1-to-255 rule. An empty input (no newline
    // at all) is reported apart from an empty line.
    void refusals_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("message");
        QTest::newRow("password as an argument")
            << QStringList{"--db", "@db", "admin", "--password", "x"} << QByteArray("y\n")
            << "no se pasa como argumento";
        QTest::newRow("two names") << QStringList{"--db", "@db", "admin", "otro"}
                                   << QByteArray("y\n") << "Opción no válida: otro";
        QTest::newRow("no register") << QStringList{"admin"} << QByteArray("y\n") << "Falta --db";
        QTest::newRow("empty name")
            << QStringList{"--db", "@db", ""} << QByteArray("y\n") << "de 1 a 255";
        QTest::newRow("long name")
            << QStringList{"--db", "@db", QString(256, 'n')} << QByteArray("y\n") << "de 1 a 255";
        QTest::newRow("empty password")
            << QStringList{"--db", "@db", "admin"} << QByteArray("\n") << "de 1 a 255";
        QTest::newRow("no input at all")
            << QStringList{"--db", "@db", "admin"} << QByteArray() << "ninguna contraseña";
        QTest::newRow("long password")
            << QStringList{"--db", "@db", "admin"} << QByteArray(256, 'p') + '\n'
            << "de 1 a 255";
        QTest::newRow("missing register") << QStringList{"--db", "@nada.db", "admin"}
                                          << QByteArray("y\n") << "Error de conexión con la BD";
    }

    void refusals() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(QString, message);
        admintool::placeArguments(args, db, QDir(dir.path()), QStringLiteral(".none"));
        const Run r = withInput(args, input);
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // A refusal changes no user row.
        QCOMPARE(users(db), QStringList({"admin=admin", "Lucía=a", "Lucía=b"}));
    }

    // The register holds passwords: owner and group (the other desks) only.
    void initMakesAPrivateRegister() {
        const QString fresh = dir.filePath(QStringLiteral("nueva.db"));
        const Run r = admintool::run(admintool::path(),
                                     {QStringLiteral("init"), fresh, QStringLiteral("--demo")});
        QCOMPARE(r.code, 0);
        struct stat st {};
        QCOMPARE(stat(QFile::encodeName(fresh).constData(), &st), 0);
        // Read and write for owner and group, nothing for others.
        QCOMPARE(st.st_mode & 0777, 0660u);
    }
};

QTEST_GUILESS_MAIN(TstAdminUsuario)
#include "tst_admin_usuario.moc"
