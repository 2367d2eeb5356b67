pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron.Components

// A member's attendance days, latest first. Made for one showing and destroyed once closed.
Dialog {
    id: dialog

    // { icon, color, label, date } per day.
    property var rows: []

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    padding: 20
    onClosed: destroy()

    header: Label {
        objectName: "historyTitle"
        leftPadding: 24
        rightPadding: 24
        topPadding: 20
        text: dialog.title
        font.pixelSize: 20
        font.bold: true
        elide: Text.ElideRight
    }

    Item {
        implicitWidth: 500
        implicitHeight: Math.min(500, (dialog.parent ? dialog.parent.height : 700) - 180)

        EmptyState {
            anchors.centerIn: parent
            visible: dialog.rows.length === 0
            text: "Aucun historique disponible."
        }

        ListView {
            id: days
            objectName: "historyList"
            anchors.fill: parent
            visible: dialog.rows.length > 0
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            model: dialog.rows
            delegate: ItemDelegate {
                id: day
                required property var modelData
                width: days.width
                height: 56
                hoverEnabled: false
                contentItem: RowLayout {
                    spacing: 16
                    Icon {
                        Layout.preferredWidth: 24
                        name: day.modelData.icon
                        color: day.modelData.color
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Label { Layout.fillWidth: true; text: day.modelData.label; font.bold: true }
                        Label {
                            Layout.fillWidth: true
                            text: day.modelData.date
                            color: Theme.onSurfaceVariant
                            font.pixelSize: 13
                        }
                    }
                }
            }
        }
    }

    footer: RowLayout {
        Item { Layout.fillWidth: true }
        Button {
            objectName: "historyClose"
            Layout.rightMargin: 16
            Layout.bottomMargin: 8
            text: "Fermer"
            font.capitalization: Font.MixedCase
            flat: true
            onClicked: dialog.close()
        }
    }
}
