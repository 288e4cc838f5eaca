#pragma once

class QPushButton;

namespace korvane {

/// Makes `button` the default button of the dialog it is shown in, so that Return in a field of the
/// dialog (or on a check box, a picker, a list) presses it, whatever buttons the keyboard passed over
/// before; Return or Space on another focused button still presses that one. Call it while building,
/// before or after the button is placed: the dialog learns of its default only from a button already
/// inside it (one it never learned of loses the part to the first button the keyboard passes), so the
/// button tells its dialog again each time it is shown there.
void makeDefaultButton(QPushButton& button);

} // namespace korvane
