/*
 * Creates every dataset on the one connection it is given and opens them in the constructor, so an
 * object is ready to use once built. The change log sees employee edits, posts and deletes only
 * through the handlers set here.
 */
#pragma once

#include "BitacoraEmpleados.h"
#include "Connection.h"
#include "DataSet.h"
#include "Sentencias.h"

// The employee table with its area and post lookups and the change log
// wired to its events, as the employee screen has them, without the window.
struct EmpleadosConBitacora {
    kastrel::Query areas, puestos;
    kastrel::Table empleados, historial;
    BitacoraEmpleados log;

    // The user id is captured by value, so every log entry made through this object names the same
    // user.
    EmpleadosConBitacora(kastrel::Connection& conn, qint64 usuario)
        : areas(&conn),
          puestos(&conn),
          empleados(&conn, QStringLiteral("Empleados")),
          historial(&conn, QStringLiteral("Historial")),
          log(empleados, historial, [usuario] { return usuario; }) {
        using kastrel::DataSet;
        areas.setSQL(sentenciaAreas());
        puestos.setSQL(sentenciaPuestos());
        // The Area lookup matches the employee's Direccion against the areas' ide and shows that
        // row's Area.
        empleados.addLookupField(QStringLiteral("Area"), QStringLiteral("Direccion"), &areas,
                                 QStringLiteral("ide"), QStringLiteral("Area"), 50);
        empleados.addLookupField(QStringLiteral("Oficio"), QStringLiteral("Puesto"), &puestos,
                                 QStringLiteral("ide"), QStringLiteral("Puesto"), 50);
        // These handlers capture this, so they reach this object's log only while it stays where
        // it was built.
        empleados.BeforeEdit = [this](DataSet&) { log.alEditar(); };
        empleados.BeforePost = [this](DataSet&) { log.antesDeGuardar(); };
        empleados.AfterPost = [this](DataSet&) { log.despuesDeGuardar(); };
        empleados.BeforeDelete = [this](DataSet&) { log.antesDeEliminar(); };
        empleados.AfterDelete = [this](DataSet&) { log.despuesDeEliminar(); };
        // The lookup queries are opened before empleados, whose lookup fields read from them.
        areas.Open();
        puestos.Open();
        empleados.Open();
        historial.Open();
    }
};
