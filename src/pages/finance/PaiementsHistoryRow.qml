import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmaron.Components

// One journal entry of the season: its icon, member and kind, reference and date, amount.
Rectangle {
    id: root

    property string icon
    property string title
    property string subtitle
    property string amount
    property bool last: false

    implicitHeight: row.implicitHeight + 20
    color: Theme.surface

    RowLayout {
        id: row

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        spacing: 14

        Rectangle {
            implicitWidth: 40
            implicitHeight: 40
            radius: 20
            color: Theme.primaryContainer
            Icon {
                anchors.centerIn: parent
                name: root.icon
                size: 20
                color: Theme.onPrimaryContainer
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: root.title
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                text: root.subtitle
                color: Theme.onSurfaceVariant
                font.pixelSize: 13
                elide: Text.ElideRight
            }
        }
        Label {
            text: root.amount
            font.bold: true
        }
    }

    Rectangle {
        visible: !root.last
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        height: 1
        color: Theme.outlineVariant
    }
}
