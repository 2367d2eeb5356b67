import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmaron.Components

// The band in the role's colours with its icon, title, the club's name and subtitle.
Rectangle {
    id: root

    property color from
    property color to
    property string icon
    property string title
    property string clubName
    property string subtitle

    implicitHeight: lines.implicitHeight + 48
    radius: 16
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: root.from }
        GradientStop { position: 1; color: root.to }
    }

    RowLayout {
        id: lines
        anchors.fill: parent
        anchors.margins: 24
        spacing: 20

        Icon {
            name: root.icon
            size: 48
            color: "white"
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Label {
                Layout.fillWidth: true
                text: root.title
                font.pixelSize: 22
                font.bold: true
                color: "white"
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                text: root.clubName
                font.pixelSize: 18
                color: "white"
                wrapMode: Text.Wrap
            }
            Label {
                Layout.fillWidth: true
                text: root.subtitle
                font.pixelSize: 14
                color: Theme.white85
                wrapMode: Text.Wrap
            }
        }
    }
}
