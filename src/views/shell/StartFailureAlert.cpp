#include "views/shell/StartFailureAlert.h"

#include "components/AlertBox.h"

#include <QMessageBox>
#include <memory>

namespace korvane {

void StartFailureAlert::exec(const QString& reason)
{
    // The reason quotes a file path and the store's own words: plain text, never markup.
    const std::unique_ptr<QMessageBox> alert(
        AlertBox::make(QMessageBox::Critical, tr("Korvane Cannot Start"), reason, QMessageBox::Ok, nullptr));
    alert->setObjectName(QStringLiteral("startFailureAlert"));
    alert->exec();
}

} // namespace korvane
