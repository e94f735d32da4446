#pragma once

#include <QHeaderView>

#include "DataGrid.h"

// Sizes a grid's columns to what they show each time its rows are read, so
// that long post and area names are not cut short; no column grows past
// maxWidth. `fixed` keeps the columns whose width the screen sets.
inline void ajustarColumnas(kastrel::DBGrid* grid, int maxWidth,
                            const QList<QPair<int, int>>& fixed = {}) {
    grid->horizontalHeader()->setResizeContentsPrecision(200);
    QObject::connect(grid->model(), &QAbstractItemModel::modelReset, grid, [grid, maxWidth, fixed] {
        grid->resizeColumnsToContents();
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (grid->columnWidth(c) > maxWidth) grid->setColumnWidth(c, maxWidth);
        for (const auto& [column, width] : fixed) grid->setColumnWidth(column, width);
    });
}
