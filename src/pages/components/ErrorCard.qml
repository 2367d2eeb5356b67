import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron.Components

// A read that failed, in place of what it would have shown, with a retry when the
// page offers one.
Pane {
    id: root

    property string title
    property string text
    property bool retry: false

    signal retryRequested()

    padding: 20
    Material.background: Theme.surface
    Material.elevation: 1

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "error_outline"
            size: 40
            color: Theme.error
        }
        Label {
            Layout.fillWidth: true
            visible: root.title !== ""
            text: root.title
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            text: root.text
            color: Theme.onSurfaceVariant
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        OutlinedButton {
            Layout.alignment: Qt.AlignHCenter
            visible: root.retry
            objectName: "retryButton"
            text: "Réessayer"
            leftPadding: 40
            onClicked: root.retryRequested()
            Icon {
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                name: "refresh"
                size: 20
                color: Theme.primary
            }
        }
    }
}
