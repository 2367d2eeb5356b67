pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron.Components

// One row of the members list: a grade's heading, an age block's heading or a member.
Item {
    id: row

    property real columnX
    property real columnWidth

    signal opened(string id)

    // The line as the list's model gives it; the roles of another kind of line are empty.
    property string kind
    property string title
    property string subtitle
    property string count
    property string icon
    property string studentId
    property string initial
    property string photo

    height: kind === "grade" ? 72 : kind === "block" ? 64 : 80

    // A grade's heading opens its card; the lines below continue it.
    Rectangle {
        x: row.columnX
        width: row.columnWidth
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.topMargin: row.kind === "grade" ? 16 : 0
        color: Theme.surface
        border.width: 0

        RowLayout {
            visible: row.kind === "grade"
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 12
            Icon { name: "military_tech"; color: Theme.primary; size: 28 }
            Label {
                Layout.fillWidth: true
                text: row.kind === "grade" ? row.title : ""
                font.bold: true
                font.pixelSize: 20
                elide: Text.ElideRight
            }
            Label {
                text: row.kind === "grade" ? row.count : ""
                color: Theme.onSurfaceVariant
            }
        }

        ColumnLayout {
            visible: row.kind === "block"
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 0
            RowLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 12
                Icon { name: row.kind === "block" ? row.icon : ""; color: Theme.secondary }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Label {
                        text: row.kind === "block" ? row.title : ""
                        font.bold: true
                    }
                    Label {
                        text: row.kind === "block" ? row.subtitle : ""
                        font.pixelSize: 12
                        color: Theme.onSurfaceVariant
                    }
                }
                Label {
                    text: row.kind === "block" ? row.count : ""
                    font.bold: true
                    color: Theme.secondary
                }
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.outlineVariant }
        }

        ItemDelegate {
            id: line
            objectName: "studentLine"
            focusPolicy: Qt.StrongFocus
            visible: row.kind === "member"
            anchors.fill: parent
            padding: 12
            leftPadding: 16
            rightPadding: 16
            Accessible.name: row.kind === "member" ? row.title : ""
            onClicked: row.opened(row.studentId)
            Keys.onReturnPressed: row.opened(row.studentId)
            Keys.onEnterPressed: row.opened(row.studentId)

            FocusRing { control: line }

            contentItem: RowLayout {
                spacing: 14
                StudentAvatar {
                    initial: row.kind === "member" ? row.initial : ""
                    photo: row.kind === "member" ? row.photo : ""
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: row.kind === "member" ? row.title : ""
                        font.bold: true
                        elide: Text.ElideRight
                    }
                    Label {
                        Layout.fillWidth: true
                        text: row.kind === "member" ? row.subtitle : ""
                        font.pixelSize: 13
                        color: Theme.onSurfaceVariant
                    }
                }
                Icon { name: "chevron_right"; color: Theme.onSurfaceVariant }
            }
        }
    }
}
