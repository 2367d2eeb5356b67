import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmaron.Components

// The gradient band of the team pages: a small upper-case line, a large title and a
// line under it, beside the page's icon.
Rectangle {
    id: root

    property color from
    property color to
    property string icon
    property string overline
    property string title
    property string subtitle

    implicitHeight: lines.implicitHeight + 56
    radius: 20
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: root.from }
        GradientStop { position: 1; color: root.to }
    }

    RowLayout {
        id: lines
        anchors.fill: parent
        anchors.margins: 28
        spacing: 24

        Rectangle {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 64
            implicitHeight: 64
            radius: 16
            color: Theme.white18
            Icon {
                anchors.centerIn: parent
                name: root.icon
                size: 36
                color: "white"
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6
            Label {
                Layout.fillWidth: true
                text: root.overline
                font.pixelSize: 12
                font.bold: true
                font.letterSpacing: 1.2
                color: Theme.white80
                wrapMode: Text.Wrap
            }
            Label {
                Layout.fillWidth: true
                text: root.title
                font.pixelSize: 26
                font.bold: true
                color: "white"
                wrapMode: Text.Wrap
            }
            Label {
                Layout.fillWidth: true
                visible: text !== ""
                text: root.subtitle
                font.pixelSize: 14
                color: Theme.white90
                wrapMode: Text.Wrap
            }
        }
    }
}
