#pragma once

// Reads the first sheet of a real .xlsx back (unzip -p and the sheet's XML),
// for tests that check what a workbook holds. Header-only.

#include <QList>
#include <QProcess>
#include <QString>
#include <QXmlStreamReader>

namespace xlsxread {

struct Cell {
    QString ref, type, text;  // type: "" number, "b" yes/no, "inlineStr"/"s" text
};

inline QByteArray zipMember(const QString& file, const QString& member) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, member});
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0) return {};
    return unzip.readAllStandardOutput();
}

// Every row of the first sheet, each a list of its written cells.
inline QList<QList<Cell>> sheetRows(const QString& file) {
    QList<QList<Cell>> rows;
    QXmlStreamReader xml(zipMember(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    Cell cell;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"row") rows.append(QList<Cell>());
        if (xml.isStartElement() && xml.name() == u"c")
            cell = Cell{xml.attributes().value(QStringLiteral("r")).toString(),
                        xml.attributes().value(QStringLiteral("t")).toString(), QString()};
        if (xml.isStartElement() && (xml.name() == u"v" || xml.name() == u"t"))
            cell.text = xml.readElementText();
        if (xml.isEndElement() && xml.name() == u"c") rows.last().append(cell);
    }
    return rows;
}

// The text of column `c` (0-based letter A...) in a row, empty when not written.
inline Cell cellAt(const QList<Cell>& row, int c) {
    const QString letter(QChar(u'A' + c));
    for (const Cell& cell : row) {
        QString col = cell.ref;
        while (!col.isEmpty() && col.back().isDigit()) col.chop(1);
        if (col == letter) return cell;
    }
    return {};
}

}  // namespace xlsxread
