#pragma once

#include <QApplication>
#include <limits>

namespace korvane::test {

/// Keys typed into a list or combo box add up to one search only while each follows the last within
/// the desktop's interval: while this lives there is no limit, so a loaded machine never splits a
/// typed word. Main thread.
class UnhurriedTyping
{
public:
    UnhurriedTyping()
        : m_interval(QApplication::keyboardInputInterval())
    {
        QApplication::setKeyboardInputInterval(std::numeric_limits<int>::max());
    }

    ~UnhurriedTyping() { QApplication::setKeyboardInputInterval(m_interval); }

    UnhurriedTyping(const UnhurriedTyping&) = delete;
    UnhurriedTyping& operator=(const UnhurriedTyping&) = delete;

private:
    int m_interval;
};

} // namespace korvane::test
