import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron.Components

// What a role may and may not do, under the figures.
Pane {
    id: root

    property string icon
    property string title
    property string text
    property string note

    padding: 20
    Material.elevation: 1
    Material.background: Theme.surface

    RowLayout {
        anchors.fill: parent
        spacing: 16

        Icon {
            Layout.alignment: Qt.AlignTop
            name: root.icon
            size: 32
            color: Theme.primary
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6
            Label {
                Layout.fillWidth: true
                text: root.title
                font.bold: true
                font.pixelSize: 16
            }
            Label {
                Layout.fillWidth: true
                text: root.text
                wrapMode: Text.Wrap
            }
            Label {
                Layout.fillWidth: true
                text: root.note
                wrapMode: Text.Wrap
                color: Theme.onSurfaceVariant
            }
        }
    }
}
