import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmaron.Components

// A filled button that, while its action runs, is disabled and shows a small progress
// indicator in place of its label.
Button {
    id: root

    property bool busy: false

    enabled: !busy
    highlighted: true
    Material.accent: Theme.primary
    topInset: 0
    bottomInset: 0
    font.bold: true

    // Enter presses the focused button as Space does.
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    FocusRing { control: root }

    // The label keeps its size while busy so that the button does not jump.
    contentItem: Label {
        text: root.text
        font: root.font
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: root.busy ? "transparent" : root.enabled ? Theme.onPrimary : Theme.onSurfaceVariant

        BusyIndicator {
            anchors.centerIn: parent
            width: 22
            height: 22
            padding: 0
            visible: root.busy
            running: root.busy
        }
    }
}
