#include "views/shell/StartFailureAlert.h"

#include <QMessageBox>

namespace korvane {

void StartFailureAlert::exec(const QString& reason)
{
    QMessageBox alert(QMessageBox::Critical, tr("Korvane Cannot Start"), reason, QMessageBox::Ok);
    alert.setObjectName(QStringLiteral("startFailureAlert"));
    // The reason quotes a file path and the store's own words: plain text, never markup.
    alert.setTextFormat(Qt::PlainText);
    alert.exec();
}

} // namespace korvane
