import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron.Components

// One figure on a card: its icon on the colour at 12 % and, beside it, the label,
// muted, above the value in bold.
Pane {
    id: root

    property string label
    property string value
    property string icon
    property color color: Theme.primary
    property real badgeSize: 44
    property real badgeRadius: badgeSize / 2
    property real iconSize: 24
    property int badgeAlignment: 0
    property real gap: 12
    property int valueSize: 18
    // Long texts wrap onto more lines instead of being cut short.
    property bool wrap: false

    padding: 16
    Material.background: Theme.surface
    Material.elevation: 1

    RowLayout {
        anchors.fill: parent
        spacing: root.gap

        Rectangle {
            Layout.preferredWidth: root.badgeSize
            Layout.preferredHeight: root.badgeSize
            Layout.alignment: root.badgeAlignment
            radius: root.badgeRadius
            color: Theme.tint(root.color, 0.12)
            Icon {
                anchors.centerIn: parent
                name: root.icon
                size: root.iconSize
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
                elide: root.wrap ? Text.ElideNone : Text.ElideRight
                wrapMode: root.wrap ? Text.Wrap : Text.NoWrap
            }
            Label {
                Layout.fillWidth: true
                text: root.value
                font.bold: true
                font.pixelSize: root.valueSize
                elide: root.wrap ? Text.ElideNone : Text.ElideRight
                wrapMode: root.wrap ? Text.Wrap : Text.NoWrap
            }
        }
    }
}
