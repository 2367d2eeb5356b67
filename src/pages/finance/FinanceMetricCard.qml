import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron

// A figure of the finance pages: a round icon on its colour at 12 %, and beside it
// the label, muted, above the value in bold.
Pane {
    id: root

    property string label
    property string value
    property string icon
    property color color: Theme.primary

    padding: 16
    Material.background: Theme.surface
    Material.elevation: 1

    RowLayout {
        anchors.fill: parent
        spacing: 12

        Rectangle {
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            radius: 22
            color: Theme.tint(root.color, 0.12)
            Icon {
                anchors.centerIn: parent
                name: root.icon
                color: root.color
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: root.label
                color: Theme.onSurfaceVariant
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                text: root.value
                font.bold: true
                font.pixelSize: 18
                elide: Text.ElideRight
            }
        }
    }
}
