import QtQuick
import QtQuick.Controls
import Velmaron

// A filled button that, while its action runs, is disabled and shows a small progress
// indicator in place of its label.
Button {
    id: root

    property bool busy: false

    enabled: !busy
    highlighted: true
    topInset: 0
    bottomInset: 0
    font.bold: true

    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight

        Label {
            id: label
            anchors.centerIn: parent
            visible: !root.busy
            text: root.text
            font: root.font
            color: root.enabled ? Theme.onPrimary : Theme.onSurfaceVariant
        }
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
