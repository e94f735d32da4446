-- Kastrelia database. Texts are Unicode; yes/no columns hold 0 or 1 and are
-- never null; dates are text 'yyyy-MM-dd HH:mm:ss'. Sizes are enforced here
-- so that no writer can store a longer text than the screens allow (the edit
-- boxes take their limits from these declarations). User name, password and
-- post name hold 255 characters, as the old Access register's columns did, so
-- that an office's existing register comes across whole; post type 50.

CREATE TABLE Usuarios (
    ide     INTEGER PRIMARY KEY AUTOINCREMENT,
    Usuario VARCHAR(255)
        CONSTRAINT "Usuario admite como máximo 255 caracteres" CHECK (length(Usuario) <= 255),
    pass    VARCHAR(255)
        CONSTRAINT "pass admite como máximo 255 caracteres" CHECK (length(pass) <= 255)
);

CREATE TABLE CatAreas (
    ide        INTEGER PRIMARY KEY AUTOINCREMENT,
    Area       VARCHAR(80)
        CONSTRAINT "Area admite como máximo 80 caracteres" CHECK (length(Area) <= 80),
    Encargado  VARCHAR(100)
        CONSTRAINT "Encargado admite como máximo 100 caracteres" CHECK (length(Encargado) <= 100),
    PuestoEnc  VARCHAR(100)
        CONSTRAINT "PuestoEnc admite como máximo 100 caracteres" CHECK (length(PuestoEnc) <= 100),
    Directivos INTEGER
);

CREATE TABLE CatPuestos (
    ide    INTEGER PRIMARY KEY AUTOINCREMENT,
    Puesto VARCHAR(255)
        CONSTRAINT "Puesto admite como máximo 255 caracteres" CHECK (length(Puesto) <= 255),
    Tipo   VARCHAR(50)
        CONSTRAINT "Tipo admite como máximo 50 caracteres" CHECK (length(Tipo) <= 50)
);

-- Direccion and Puesto are plain numbers: an employee whose area or post is
-- missing from its catalogue is still listed (every statement left-joins).
CREATE TABLE Empleados (
    ide       INTEGER PRIMARY KEY AUTOINCREMENT,
    Nombre    VARCHAR(35)
        CONSTRAINT "Nombre admite como máximo 35 caracteres" CHECK (length(Nombre) <= 35),
    Apaterno  VARCHAR(35)
        CONSTRAINT "Apaterno admite como máximo 35 caracteres" CHECK (length(Apaterno) <= 35),
    AMaterno  VARCHAR(35)
        CONSTRAINT "AMaterno admite como máximo 35 caracteres" CHECK (length(AMaterno) <= 35),
    Direccion INTEGER,
    Puesto    INTEGER,
    jefe      BOOLEAN NOT NULL DEFAULT 0 CHECK (jefe IN (0, 1)),
    firmadir  BOOLEAN NOT NULL DEFAULT 0 CHECK (firmadir IN (0, 1)),
    Elegido   BOOLEAN NOT NULL DEFAULT 0 CHECK (Elegido IN (0, 1))
);
CREATE INDEX EmpleadosDireccion ON Empleados (Direccion);
CREATE INDEX EmpleadosPuesto ON Empleados (Puesto);

-- The action log; ide is its own key, the program writes the other three.
CREATE TABLE Historial (
    ide     INTEGER PRIMARY KEY AUTOINCREMENT,
    Fecha   DATETIME,
    Usuario INTEGER,
    Accion  TEXT
);
CREATE INDEX HistorialFecha ON Historial (Fecha);
