/*
 * Fills an opened register with demonstration rows: eight areas, twelve posts, sixty employees and
 * two users. The areas and posts are inserted one statement at a time before any transaction is
 * opened; the employees and users are written inside one deferred transaction that is committed
 * once at the end. The employees' values come from modular arithmetic over fixed lists of given
 * names and surnames, so every run produces the same rows, including one with no second surname
 * and one whose area is not in the catalogue.
 */
#include "DatosDemo.h"

#include <QStringList>

#include "Connection.h"
#include "Transaction.h"

using kastrel::Connection;

void llenarDemo(Connection& conn) {
    // Each row is an area, the person in charge and that person's post; only the "COMISIONADO" row
    // gets Directivos 1.
    const QStringList areas[] = {
        {"COMISIONADO", "MARÍA DE LOURDES PEÑA ÁVILA", "COMISIONADA PRESIDENTA"},
        {"DIRECCIÓN DE ADMINISTRACIÓN", "JOSÉ ÁNGEL NÚÑEZ CASTAÑEDA", "DIRECTOR DE ADMINISTRACIÓN"},
        {"DIRECCIÓN JURÍDICA", "ROCÍO IBÁÑEZ MÉNDEZ", "DIRECTORA JURÍDICA"},
        {"DIRECCIÓN DE CAPACITACIÓN, VINCULACIÓN Y ESTUDIOS EN TRANSPARENCIA",
         "RAÚL OCHOA VILLASEÑOR", "DIRECTOR DE CAPACITACIÓN"},
        {"DIRECCIÓN DE TECNOLOGÍAS DE LA INFORMACIÓN", "SOFÍA GUTIÉRREZ LUNA", "DIRECTORA DE TI"},
        {"SECRETARÍA EJECUTIVA", "ANDRÉS MUÑIZ ORTEGA", "SECRETARIO EJECUTIVO"},
        {"CONTRALORÍA INTERNA", "BEATRIZ ZÚÑIGA ROMERO", "CONTRALORA INTERNA"},
        {"DIRECCIÓN DE ARCHIVOS", "HÉCTOR ESPAÑA DURÁN", "DIRECTOR DE ARCHIVOS"},
    };
    for (const QStringList& a : areas)
        conn.execNative(
            QStringLiteral(
                "INSERT INTO \"CatAreas\" (\"Area\", \"Encargado\", \"PuestoEnc\", \"Directivos\") "
                "VALUES (?, ?, ?, ?)"),
            {a[0], a[1], a[2], a[0] == QLatin1String("COMISIONADO") ? 1 : 0});
    // Each entry pairs a post with its type: the first eight share one type, the last four
    // another.
    const char* puestos[][2] = {
        {"ANALISTA ADMINISTRATIVO", "ADMINISTRATIVO"},
        {"AUXILIAR ADMINISTRATIVO", "ADMINISTRATIVO"},
        {"SECRETARIA", "ADMINISTRATIVO"},
        {"CONTADOR", "ADMINISTRATIVO"},
        {"ABOGADO PROYECTISTA", "ADMINISTRATIVO"},
        {"JEFE DE DEPARTAMENTO", "ADMINISTRATIVO"},
        {"PROGRAMADOR", "ADMINISTRATIVO"},
        {"ARCHIVISTA", "ADMINISTRATIVO"},
        {"CHOFER", "SERVICIOS"},
        {"INTENDENTE", "SERVICIOS"},
        {"MENSAJERO", "SERVICIOS"},
        {"VIGILANTE", "SERVICIOS"},
    };
    // The literals are UTF-8 source text, hence fromUtf8 to keep the accents and Ñ intact.
    for (const auto& p : puestos)
        conn.execNative(
            QStringLiteral("INSERT INTO \"CatPuestos\" (\"Puesto\", \"Tipo\") VALUES (?, ?)"),
            {QString::fromUtf8(p[0]), QString::fromUtf8(p[1])});

    // Twenty given names and twenty-three surnames; the indexes below take these counts as their
    // moduli, so changing a list's length needs the matching modulus changed with it.
    const char* nombres[] = {"JOSÉ LUIS",  "MARÍA FERNANDA", "JUAN CARLOS", "ANA SOFÍA",
                             "LUIS ÁNGEL", "GUADALUPE",      "RAMÓN",       "VERÓNICA",
                             "JESÚS",      "MÓNICA",         "ÓSCAR",       "PATRICIA",
                             "ÑEMESIO",    "ROSA MARÍA",     "EFRAÍN",      "ITZEL",
                             "JOAQUÍN",    "CONCEPCIÓN",     "RUBÉN",       "XIMENA"};
    const char* apellidos[] = {"HERNÁNDEZ", "GARCÍA",  "MARTÍNEZ", "LÓPEZ", "GONZÁLEZ",  "PÉREZ",
                               "RODRÍGUEZ", "SÁNCHEZ", "RAMÍREZ",  "CRUZ",  "NÚÑEZ",     "MUÑOZ",
                               "ÁLVAREZ",   "ORDÓÑEZ", "PEÑA",     "ÑECO",  "CASTAÑEDA", "IBARRA",
                               "OCHOA",     "ZÚÑIGA",  "VÁZQUEZ",  "DÍAZ",  "MÉNDEZ"};
    kastrel::Transaction tx(conn, kastrel::Transaction::Mode::Deferred);
    for (int i = 0; i < 60; ++i) {
        // For i = 3: nombres[21 % 20] is nombres[1], apellidos[15 % 23] is apellidos[15], and the
        // second surname is apellidos[36 % 23], apellidos[13].
        const QString nombre = QString::fromUtf8(nombres[(i * 7) % 20]);
        const QString pat = QString::fromUtf8(apellidos[(i * 5) % 23]);
        // One employee has no second surname.
        const QVariant mat =
            i == 17 ? QVariant() : QVariant(QString::fromUtf8(apellidos[(i * 11 + 3) % 23]));
        // One employee's area is not in the catalogue.
        const int area = i == 42 ? 99 : 1 + (i % 8);
        // Since 3 and 12 share a factor, (i * 3) % 12 is only 0, 3, 6 or 9, so only posts 1, 4, 7
        // and 10 are used: i = 1 gives 4, i = 4 gives 1.
        const int puesto = 1 + (i * 3) % 12;
        // i = 0, 9, 18, 27, 36, 45 and 54: seven employees are marked jefe.
        const bool jefe = i % 9 == 0;
        // i = 1, 5, 9 and so on up to 57: fifteen of the sixty employees get firmadir.
        const bool firmadir = i % 4 == 1;
        conn.execNative(
            QStringLiteral(
                "INSERT INTO \"Empleados\" (\"Nombre\", \"Apaterno\", \"AMaterno\", "
                "\"Direccion\", \"Puesto\", jefe, firmadir, \"Elegido\") VALUES (?,?,?,?,?,?,?,0)"),
            {nombre, pat, mat, area, puesto, jefe, firmadir});
    }
    // The users go in the same transaction as the employees, committed together below.
    conn.execNative(
        QStringLiteral("INSERT INTO \"Usuarios\" (\"Usuario\", pass) VALUES ('admin', 'admin'),"
                       " ('Recursos Humanos', 'RH2026')"));
    tx.commit();
}
