import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmaron.Components

// One figure or module card: the icon in the accent colour, the title in bold over
// its text, and optionally a small forward arrow.
HoverCard {
    id: root

    property string icon
    property string title
    property string text
    property color accent
    property bool showArrow: false
    property bool mutedText: false

    RowLayout {
        anchors.fill: parent
        spacing: 16

        Rectangle {
            Layout.preferredWidth: 48
            Layout.preferredHeight: 48
            radius: 12
            color: Theme.tint(root.accent, 0.12)
            Icon {
                anchors.centerIn: parent
                name: root.icon
                size: 28
                color: root.accent
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Label {
                Layout.fillWidth: true
                text: root.title
                font.pixelSize: 16
                font.bold: true
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                text: root.text
                wrapMode: Text.Wrap
                color: root.mutedText ? Theme.onSurfaceVariant : Theme.onSurface
            }
        }
        Icon {
            visible: root.showArrow
            name: "arrow_forward_ios"
            size: 16
            color: root.accent
        }
    }
}
