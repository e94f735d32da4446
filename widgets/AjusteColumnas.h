#pragma once

#include <QHeaderView>
#include <QTimer>
#include <memory>

#include "DataGrid.h"

// Sizes a grid's columns to what they show each time its dataset opens, so
// that long post and area names are not cut short; no column grows past
// maxWidth. `fixed` keeps the columns whose width the screen sets. Only on
// opening: a walk posting row after row must not measure the grid each time.
inline void ajustarColumnasAlAbrir(kastrel::DBGrid* grid, kastrel::DataSource* source, int maxWidth,
                                   const QList<QPair<int, int>>& fixed = {}) {
    grid->horizontalHeader()->setResizeContentsPrecision(200);
    auto wasOpen = std::make_shared<bool>(false);
    source->addListener([=](kastrel::DataEvent ev, int) {
        if (ev != kastrel::DataEvent::StateChange) return;
        const bool open = source->dataSet() && source->dataSet()->Active();
        if (open && !*wasOpen)
            QTimer::singleShot(0, grid, [=] {
                grid->resizeColumnsToContents();
                for (int c = 0; c < grid->model()->columnCount(); ++c)
                    if (grid->columnWidth(c) > maxWidth) grid->setColumnWidth(c, maxWidth);
                for (const auto& [column, width] : fixed) grid->setColumnWidth(column, width);
            });
        *wasOpen = open;
    });
}
