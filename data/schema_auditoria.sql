-- The audit tables: the seals of the action log, the record of issued
-- evaluation forms with their own seals, and the record of each bulk
-- sealing. `kastrel-admin actualizar` runs this whole script on an older
-- register, so every statement must add only what is missing.

-- One seal per Historial row, keyed by the row's ide; Anterior is the ide of
-- the row sealed before it, so a row removed together with its seal still
-- shows as a gap in the chain.
CREATE TABLE IF NOT EXISTS HistorialSellos (
    ide      INTEGER PRIMARY KEY,
    Anterior INTEGER,
    Sello    TEXT NOT NULL
);

-- One row per batch of evaluation forms issued. Usuario is the name of the
-- logged-in user, or of the operating-system user for the tool; Periodo is
-- the four-month period or, for heads, the month; Empleados the employees'
-- keys separated by commas.
CREATE TABLE IF NOT EXISTS Emisiones (
    ide       INTEGER PRIMARY KEY AUTOINCREMENT,
    Fecha     DATETIME NOT NULL,
    Usuario   TEXT,
    Plantilla TEXT NOT NULL,
    Periodo   TEXT,
    Anio      TEXT,
    Filtros   TEXT,
    Cedulas   INTEGER NOT NULL,
    Empleados TEXT
);
CREATE INDEX IF NOT EXISTS EmisionesFecha ON Emisiones (Fecha);

CREATE TABLE IF NOT EXISTS EmisionesSellos (
    ide      INTEGER PRIMARY KEY,
    Anterior INTEGER,
    Sello    TEXT NOT NULL
);

-- Each time rows already present were sealed at once (bringing an older
-- register up to date, an import): when, which log, how many rows.
CREATE TABLE IF NOT EXISTS Sellados (
    ide   INTEGER PRIMARY KEY AUTOINCREMENT,
    Fecha DATETIME NOT NULL,
    Tabla TEXT NOT NULL,
    Filas INTEGER NOT NULL
);
