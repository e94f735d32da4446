/*
 * Holds page geometry and object lookup for report definitions. findObject scans the pages and
 * objects in order and returns the first match, and setText writes through it.
 */
#include "Report.h"

namespace kastrel {

QRectF ReportPage::printableMm() const {
    // Landscape swaps the sides before the margins are removed, so Letter 215.9×279.4 becomes
    // 279.4×215.9.
    const QSizeF size = landscape ? paperMm.transposed() : paperMm;
    return QRectF(QPointF(0, 0), size).marginsRemoved(marginsMm);
}

const ReportObject* Report::findObject(const QString& objectName) const {
    for (const ReportPage& page : pages)
        for (const ReportObject& object : page.objects)
            if (!object.name.isEmpty() && object.name.compare(objectName, Qt::CaseInsensitive) == 0)
                return &object;
    return nullptr;
}

ReportObject* Report::findObject(const QString& objectName) {
    return const_cast<ReportObject*>(std::as_const(*this).findObject(objectName));
}

bool Report::setText(const QString& objectName, const QString& text) {
    ReportObject* object = findObject(objectName);
    if (!object || object->kind != ObjectKind::Text) return false;
    object->text = text;
    return true;
}

}  // namespace kastrel
