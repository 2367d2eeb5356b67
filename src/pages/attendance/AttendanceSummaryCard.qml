import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron.Components

// One figure of the day: its symbol, the count in large type and its label, centred.
Pane {
    id: card

    property string label
    property string value
    property string iconName
    property color tone: Theme.primary

    padding: 12
    Material.background: Theme.surface
    Material.elevation: 1

    ColumnLayout {
        anchors.fill: parent
        spacing: 2
        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: card.iconName
            color: card.tone
            size: 28
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: card.value
            font.pixelSize: 24
            font.bold: true
            color: card.tone
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: card.availableWidth
            text: card.label
            elide: Text.ElideRight
            color: Theme.onSurfaceVariant
        }
    }
}
