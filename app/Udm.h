#pragma once

#include <QObject>

#include "Connection.h"
#include "DataSet.h"

// The data module: the one connection every dataset of every screen uses,
// and the user table whose current row is the logged-in user.
class Tdm : public QObject {
    Q_OBJECT
  public:
    explicit Tdm(QObject* parent = nullptr);

    kastrel::Connection Conector;
    kastrel::Table Tusuarios{&Conector, QStringLiteral("Usuarios")};
    kastrel::DataSource DSUsuarios{&Tusuarios};

    // The ide of the logged-in user.
    qint64 usuarioActual();
};

extern Tdm* dm;
