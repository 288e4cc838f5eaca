#include "components/DefaultButton.h"

#include <QEvent>
#include <QPushButton>

namespace korvane {

namespace {

// Tells the dialog that holds the button, once the button is shown inside it, that the button is its
// default: setting a flag the button has already does nothing, hence the round trip.
class DefaultButtonClaim : public QObject
{
public:
    explicit DefaultButtonClaim(QPushButton& button)
        : QObject(&button)
    {
        button.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            auto& button = static_cast<QPushButton&>(*watched);
            button.setDefault(false);
            button.setDefault(true);
        }
        return false;
    }
};

} // namespace

void makeDefaultButton(QPushButton& button)
{
    button.setAutoDefault(true);
    button.setDefault(true);
    new DefaultButtonClaim(button);
}

} // namespace korvane
