import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron.Components

// One line of the finance lists: a round icon, a title over its subtitle, and at
// the right an amount in bold or a chevron. With `tappable` it answers a click.
HoverCard {
    id: root

    property string icon
    property color iconColor: Theme.primary
    property string title
    property string subtitle
    property string amount
    property color amountColor: Theme.onSurface
    property bool chevron: false

    padding: 12

    RowLayout {
        anchors.fill: parent
        spacing: 12

        Rectangle {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            radius: 20
            color: Theme.tint(root.iconColor, 0.12)
            Icon {
                anchors.centerIn: parent
                name: root.icon
                size: 22
                color: root.iconColor
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: root.title
                font.bold: true
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                visible: root.subtitle !== ""
                text: root.subtitle
                color: Theme.onSurfaceVariant
                wrapMode: Text.Wrap
            }
        }
        Label {
            visible: root.amount !== ""
            text: root.amount
            font.bold: true
            color: root.amountColor
        }
        Icon {
            visible: root.chevron
            name: "chevron_right"
            color: Theme.onSurfaceVariant
        }
    }
}
