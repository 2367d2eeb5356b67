import QtQuick
import QtQuick.Templates as T
import Velmaron.Components

// The outline that shows which control has the keyboard focus, drawn just outside
// the control's background so that it shows on filled buttons too.
Rectangle {
    id: ring

    property T.Control control
    property real gap: 3

    objectName: "focusRing"
    parent: control
    x: control ? control.leftInset - gap : 0
    y: control ? control.topInset - gap : 0
    width: control ? control.width - control.leftInset - control.rightInset + 2 * gap : 0
    height: control ? control.height - control.topInset - control.bottomInset + 2 * gap : 0
    z: 2
    radius: 6
    color: "transparent"
    border.width: 2
    border.color: Theme.primary
    visible: control !== null && control.visualFocus
}
