#include "Theme.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

void aplicarTemaSky(QApplication& app) {
    if (QStyle* s = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(s);
    QPalette p = app.palette();
    p.setColor(QPalette::Window, QColor(0xE6, 0xF0, 0xFA));
    p.setColor(QPalette::Button, QColor(0xD4, 0xE6, 0xF8));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(0xF0, 0xF6, 0xFD));
    p.setColor(QPalette::Highlight, QColor(0x3A, 0x7B, 0xD5));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::WindowText, QColor(0x10, 0x20, 0x40));
    p.setColor(QPalette::ButtonText, QColor(0x10, 0x20, 0x40));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x8A, 0x96, 0xA8));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x8A, 0x96, 0xA8));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x8A, 0x96, 0xA8));
    app.setPalette(p);
    app.setStyleSheet(QStringLiteral(
        "QPushButton, QToolButton { border: 1px solid #7FA7D6; border-radius: 4px;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FFFFFF, stop:1 #CFE3F8);"
        " padding: 3px 8px; }"
        "QPushButton:hover, QToolButton:hover { background: qlineargradient(x1:0, y1:0, x2:0,"
        " y2:1, stop:0 #FFFFFF, stop:1 #B5D4F4); }"
        "QPushButton:pressed, QToolButton:pressed { background: #9CC3EE; }"
        "QPushButton:disabled, QToolButton:disabled { background: #E9EEF4; border-color: #C3CEDB;"
        " color: #9AA6B5; }"
        "QPushButton:default { border: 2px solid #3A7BD5; }"
        // The record bar only: the About box's credits panel, also Panel1,
        // stays a white lowered panel.
        "kastrel--NavBar#Panel1 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 "
        "#F4F9FF,"
        " stop:1 #DCEBFA); border: 1px solid #A9C6E8; }"
        "QHeaderView::section { background: #D4E6F8; border: 1px solid #A9C6E8; padding: 2px; }"
        "QLineEdit, QComboBox, QTextEdit, QDateEdit { border: 1px solid #8EB2DD;"
        " border-radius: 2px; padding: 1px 3px; background: white; }"
        // A styled combo draws its list's current row without the palette's
        // highlight, which left that row white on white.
        "QComboBox QAbstractItemView { background: white; selection-background-color: #3A7BD5;"
        " selection-color: white; }"
        "QComboBox::item:selected { background: #3A7BD5; color: white; }"
        // The calendar's month and year buttons sit on its highlight-coloured
        // bar: the general button look made them white on white.
        "QCalendarWidget QWidget#qt_calendar_navigationbar { background: #3A7BD5; }"
        "QCalendarWidget QToolButton { background: transparent; border: none; color: white;"
        " font-weight: bold; padding: 2px 6px; }"
        "QCalendarWidget QToolButton:hover { background: #5B93E0; border-radius: 3px; }"
        "QLineEdit:disabled, QLineEdit:read-only { background: #F2F5F9; }"
        // Every list drops below its box in one style; the style's other
        // kind of popup (over the box, as tall as the list) showed for some.
        "QComboBox { combobox-popup: 0; }"
        // The file dialog's small icon-only buttons: the general padding
        // left room for no more than a dot of their pictures.
        "QFileDialog QToolButton { padding: 1px; min-width: 22px; min-height: 22px; }"));
}
