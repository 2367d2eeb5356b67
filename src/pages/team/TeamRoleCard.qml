import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmaron.Components

// One role of the team page: the whole card opens the role's account form. It rises,
// with its border and shadow in a stronger shade of its accent, while the pointer is
// over it or it has the keyboard focus.
AbstractButton {
    id: root

    property string iconName
    property string title
    property string subtitle
    property string description
    property color accent

    readonly property bool raised: hovered || visualFocus
    property real lift: raised ? 4 : 0
    property color edge: raised ? Qt.darker(accent, 1.15) : Theme.tint(accent, 0.25)
    property real shadowStrength: raised ? 0.28 : 0.08

    hoverEnabled: true
    padding: 22
    transform: Translate { y: -root.lift }
    Accessible.role: Accessible.Button
    Accessible.name: title

    Behavior on lift { NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }
    Behavior on edge { ColorAnimation { duration: 220; easing.type: Easing.OutCubic } }
    Behavior on shadowStrength { NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }

    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }

    background: Item {
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: 4 + root.lift
            anchors.bottomMargin: -4 - root.lift
            radius: 18
            color: Theme.tint(root.accent, root.shadowStrength)
        }
        Rectangle {
            anchors.fill: parent
            radius: 18
            color: "white"
            border.width: root.raised ? 2 : 1
            border.color: root.edge
        }
        FocusRing { control: root }
    }

    contentItem: RowLayout {
        spacing: 18

        Rectangle {
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: 64
            implicitHeight: 64
            radius: 16
            color: Theme.tint(root.accent, 0.12)
            Icon {
                anchors.centerIn: parent
                name: root.iconName
                size: 34
                color: root.accent
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 6
            Label {
                Layout.fillWidth: true
                text: root.title
                font.pixelSize: 20
                font.bold: true
                color: Theme.ink900
                wrapMode: Text.Wrap
            }
            Label {
                Layout.fillWidth: true
                text: root.subtitle
                font.pixelSize: 14
                font.bold: true
                color: root.accent
                wrapMode: Text.Wrap
            }
            Label {
                Layout.fillWidth: true
                text: root.description
                font.pixelSize: 14
                color: Theme.ink500
                wrapMode: Text.Wrap
            }
        }
        Icon {
            Layout.alignment: Qt.AlignVCenter
            name: "arrow_forward"
            color: root.accent
        }
    }
}
