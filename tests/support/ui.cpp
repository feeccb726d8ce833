// The window's controls found by name, and where the keyboard focus is.
#include "support/ui.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <stdexcept>

#include "app/window/captionbar.h"
#include "app/window/colouredtextview.h"
#include "app/window/filelistview.h"

namespace glyphcaster::testing {

namespace {
// The control's type is deduced from the member passed in, so findChild matches both name and
// type. A missing control, or one of another type, throws with its name.
template <typename Control>
void Find(QWidget& window, const char* name, Control*& control) {
    control = window.findChild<Control*>(QLatin1String(name));
    if (!control) throw std::logic_error(std::string("no control named ") + name);
}
}  // namespace

// Each of the 23 lookups throws at the first absent control, so a returned value has every member
// set.
Form1Controls Ui(QWidget& window) {
    Form1Controls c;
    Find(window, "ListView1", c.ListView1);
    Find(window, "PushButton1", c.PushButton1);
    Find(window, "PushButton2", c.PushButton2);
    Find(window, "PushButton3", c.PushButton3);
    Find(window, "PushButton4", c.PushButton4);
    Find(window, "PushButton5", c.PushButton5);
    Find(window, "PushButton7", c.PushButton7);
    Find(window, "Frame1", c.Frame1);
    Find(window, "Frame2", c.Frame2);
    Find(window, "Frame4", c.Frame4);
    Find(window, "Frame5", c.Frame5);
    Find(window, "Option1", c.Option1);
    Find(window, "Option2", c.Option2);
    Find(window, "Option3", c.Option3);
    Find(window, "Option4", c.Option4);
    Find(window, "Option5", c.Option5);
    Find(window, "Combo1", c.Combo1);
    Find(window, "Text1", c.Text1);
    Find(window, "ProgressBar1", c.ProgressBar1);
    Find(window, "ProgressBar2", c.ProgressBar2);
    Find(window, "PictureImage", c.PictureImage);
    Find(window, "Image1", c.Image1);
    Find(window, "RichTextBox1", c.RichTextBox1);
    return c;
}

QString FocusedControl(const Form1Controls& ui) {
    QWidget* widget = QApplication::focusWidget();
    if (!widget) return QStringLiteral("(none)");
    // An option button reports its parent, the frame holding the group. A widget whose parent is
    // Combo1, its editor, reports Combo1. Anything else reports its own object name.
    if (qobject_cast<QRadioButton*>(widget)) return widget->parentWidget()->objectName();
    if (widget->parentWidget() == ui.Combo1) return ui.Combo1->objectName();
    return widget->objectName();
}

// Twelve names for eleven steps: the list comes first and last, so eleven presses of Tab should
// end where they began.
QStringList DesignTabOrder() {
    return {"ListView1",   "Frame1",      "Combo1", "PushButton4", "PushButton2", "PushButton1",
            "PushButton3", "PushButton5", "Frame5", "Text1",       "PushButton7", "ListView1"};
}

}  // namespace glyphcaster::testing
