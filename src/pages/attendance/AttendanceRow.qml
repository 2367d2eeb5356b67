pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron.Components

// One member of the sheet: the name and the status under it, the status choice at
// the right. A tap outside the choice opens the member's history.
Item {
    id: row

    property string studentId
    property string name
    property string statusLabel
    property color statusColor: Theme.onSurfaceVariant
    property int choice: -1
    property bool editable: true
    property real columnX
    property real columnWidth

    signal opened(string studentId)
    signal chosen(string studentId, int choice)

    implicitHeight: 72

    Rectangle {
        id: card
        x: row.columnX
        y: 4
        width: row.columnWidth
        height: row.height - 8
        radius: 12
        color: tap.hovered ? Theme.surfaceContainerHigh : Theme.surface
        border.width: 1
        border.color: Theme.outlineVariant

        // Below the content, which lets the presses outside the choice through.
        Button {
            id: tap
            objectName: "attendanceRowTap"
            anchors.fill: parent
            topInset: 0
            bottomInset: 0
            flat: true
            focusPolicy: Qt.StrongFocus
            Accessible.name: row.name
            onClicked: row.opened(row.studentId)
            Keys.onReturnPressed: row.opened(row.studentId)
            Keys.onEnterPressed: row.opened(row.studentId)
            background: Item {}
            FocusRing { control: tap }
        }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 12
            spacing: 12
            Icon { Layout.preferredWidth: 24; name: "person"; color: Theme.onSurfaceVariant }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label {
                    Layout.fillWidth: true
                    text: row.name
                    font.bold: true
                    elide: Text.ElideRight
                }
                Label {
                    objectName: "attendanceRowStatus"
                    Layout.fillWidth: true
                    text: row.statusLabel
                    color: row.statusColor
                    font.pixelSize: 13
                }
            }
            ComboBox {
                id: choiceBox
                objectName: "attendanceChoice"
                Layout.preferredWidth: 150
                enabled: row.editable
                model: ["Présent", "Absent", "Retard"]
                currentIndex: row.choice
                onActivated: (index) => row.chosen(row.studentId, index)
            }
        }
    }
}
