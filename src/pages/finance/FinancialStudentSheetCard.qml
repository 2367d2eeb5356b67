import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron.Components

// One titled card of the financial sheet.
Pane {
    id: root

    property string title
    default property alias content: body.data

    Layout.fillWidth: true
    padding: 16
    Material.background: Theme.surface
    Material.elevation: 1

    ColumnLayout {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 12
        Label {
            Layout.fillWidth: true
            text: root.title
            font.pixelSize: 18
            font.bold: true
            wrapMode: Text.Wrap
        }
    }
}
