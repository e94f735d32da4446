#pragma once

#include <QIcon>

// The pictures of the employee screen's buttons, drawn rather than shipped;
// Qt greys them itself while a button is disabled.
enum class ImagenPrincipal { Buscar, Catalogo, Cedula, Usuarios, Acerca, Salir };

QIcon imagenPrincipal(ImagenPrincipal cual);
