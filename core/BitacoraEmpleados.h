#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace kastrel {
class DataSet;
}

// The action-log entries of the employee screen: one Historial row for every
// saved or deleted employee. It hangs on the screen's employee dataset
// (fields Nombre, Apaterno, AMaterno, Area, Oficio, jefe) and writes through
// its log dataset (Fecha, Usuario, Accion); it needs no window.
class BitacoraEmpleados {
  public:
    BitacoraEmpleados(kastrel::DataSet& empleados, kastrel::DataSet& historial,
                      std::function<qint64()> usuario);

    // The employee as stored, taken when an edit starts, so that the entry of
    // an edit names the data the user changed rather than the typed values.
    void alEditar();
    void antesDeGuardar();
    void despuesDeGuardar();
    void antesDeEliminar();
    void despuesDeEliminar();

    // The entry the last "after" event wrote.
    QString ultimaEntrada() const { return ultima; }

    // What the pending save or delete is. Nothing clears it; each "before"
    // event overwrites it.
    enum Estado : uint8_t { sinCambio = 0, enEdicion = 1, enAlta = 2, enBaja = 3 };
    uint8_t estado = sinCambio;
    // The snapshot: full name, area name, post name, "ES JEFE"/"NO ES JEFE".
    QString Nombre, Direccion, Puesto, Esjefe;

  private:
    struct Datos {
        QString nombre, apaterno, amaterno, area, oficio;
        bool jefe = false;
    };
    Datos leer() const;
    void tomar(const Datos& d);
    void escribir(const QString& accion);

    kastrel::DataSet& empleados;
    kastrel::DataSet& historial;
    std::function<qint64()> usuario;
    Datos alIniciarEdicion;
    QString ultima;
};
